-- The public search pages by the last item shown (keyset) as well as by page number, so that
-- items published while a user pages on neither repeat nor push others past his page; and it
-- stays fast over many public items: word matches use trigram indexes, the order an index, and
-- card counts are taken only for the rows of the page.

create extension if not exists pg_trgm schema publishing;

-- The texts a query's words are looked for in, lower-cased. Immutable so that they can be
-- indexed; they read nothing but their arguments.
create function publishing.deck_haystack(p_name text, p_description text, p_subject text,
                                         p_tags text[])
    returns text language sql immutable parallel safe
    as $$
        select pg_catalog.lower(coalesce(p_name, '') || ' ' || coalesce(p_description, '')
                                || ' ' || coalesce(p_subject, '') || ' '
                                || coalesce(pg_catalog.array_to_string(p_tags, ' '), ''))
    $$;

create function publishing.artifact_haystack(p_title text, p_description text,
                                             p_search_text text)
    returns text language sql immutable parallel safe
    as $$
        select pg_catalog.lower(coalesce(p_title, '') || ' ' || coalesce(p_description, '')
                                || ' ' || coalesce(p_search_text, ''))
    $$;

-- Kept with the row: working the texts out again for each candidate row would cost more than
-- the rest of a search.
alter table public.decks add column search_words text
    generated always as (publishing.deck_haystack(name, description, subject, tags)) stored;
create index decks_public_order_idx on public.decks (updated_at desc, id) include (user_id)
    where is_public;
create index decks_public_subject_idx on public.decks (lower(subject), updated_at desc, id)
    include (user_id) where is_public;
create index decks_public_words_idx on public.decks using gin (
    search_words publishing.gin_trgm_ops) where is_public;
create index public_artifacts_order_idx
    on public.public_artifacts (updated_at desc, source_type, id) include (user_id);
create index public_artifacts_words_idx on public.public_artifacts using gin (
    publishing.artifact_haystack(title, description, search_text) publishing.gin_trgm_ops);

drop function public.search_public_content(text, text, text, text, integer, integer);
drop function publishing.search_public_content_unbounded(text, text, text, text, integer,
                                                         integer);

-- One page of public decks and publications, newest first (then by kind and id). Every word of
-- the query must occur, in any letter case, in the item's name, description, subject, tags or
-- search text. With p_after_updated_at, p_after_content_type and p_after_id (the last row
-- shown) the page starts after that row, and total_count counts the matches from there on:
-- the rows of this page and those after it. Without them total_count counts every match.
create function public.search_public_content(
    p_query text default '',
    p_subject text default null,
    p_content_type text default null,
    p_school_id text default null,
    p_page integer default 0,
    p_page_size integer default 30,
    p_after_updated_at timestamptz default null,
    p_after_content_type text default null,
    p_after_id text default null)
    returns setof publishing.public_item
    -- As the owner: under row-level security a word's LIKE (not leakproof) could not use its
    -- index. What anybody may read of these tables is what this reads: public decks, and every
    -- publication.
    language plpgsql stable security definer
    set search_path = pg_catalog
    as $$
declare
    v_words text[];
    v_patterns text[];
    v_subject text := nullif(btrim(p_subject), '');
    v_kind text := nullif(btrim(p_content_type), '');
    v_school text := nullif(btrim(p_school_id), '');
    v_page integer := coalesce(p_page, 0);
    v_page_size integer := coalesce(p_page_size, 30);
    v_deck_words text := '';
    v_artifact_words text := '';
    v_branches text[] := '{}';
    v_page_sql text;
    v_count_sql text;
    v_sql text;
begin
    if length(coalesce(p_query, '')) > 200 then
        raise exception 'p_query must be at most 200 characters' using errcode = '22023';
    end if;
    if v_page < 0 then
        raise exception 'p_page must be 0 or more' using errcode = '22023';
    end if;
    if v_page_size < 1 or v_page_size > 100 then
        raise exception 'p_page_size must be between 1 and 100' using errcode = '22023';
    end if;
    if v_kind is not null and v_kind not in ('deck', 'folder', 'mindmap', 'note', 'room') then
        raise exception 'unknown content type %', v_kind using errcode = '22023';
    end if;
    if (p_after_updated_at is null) <> (p_after_id is null)
       or (p_after_id is not null and p_after_content_type is null) then
        raise exception 'p_after_updated_at, p_after_content_type and p_after_id go together'
            using errcode = '22023';
    end if;
    select coalesce(array_agg(distinct w), '{}') into v_words
        from unnest(regexp_split_to_array(lower(btrim(coalesce(p_query, ''))), '\s+')) as w
        where w <> '';
    if cardinality(v_words) > 10 then
        raise exception 'p_query must have at most 10 different words' using errcode = '22023';
    end if;
    -- LIKE patterns; the words are data, passed as a parameter and never spliced into the SQL.
    select coalesce(array_agg('%' || replace(replace(replace(w, '\', '\\'), '%', '\%'), '_', '\_')
                              || '%'), '{}')
        into v_patterns from unnest(v_words) as w;
    for i in 1 .. cardinality(v_patterns) loop
        v_deck_words := v_deck_words || format(
            ' and d.search_words like $1[%s]',
            i);
        v_artifact_words := v_artifact_words || format(
            ' and publishing.artifact_haystack(a.title, a.description, a.search_text) like $1[%s]',
            i);
    end loop;

    -- Each kind is read newest first through its own index, at most one page deep, and only
    -- then merged; the count adds the kinds' counts.
    if v_kind is null or v_kind = 'deck' then
        v_branches := v_branches || (
            'select d.id, ''deck''::text as content_type, d.updated_at, d.user_id'
            ' from public.decks d where d.is_public'
            ' and ($2::text is null or lower(d.subject) = lower($2))' || v_deck_words ||
            ' and ($4::text is null or d.user_id in (select publishing.school_members($4)))'
            ' and d.user_id not in (select publishing.blocked_by_caller())'
            ' and ($5::timestamptz is null or (d.updated_at <= $5 and (d.updated_at < $5'
            '      or (''deck''::text, d.id) > ($6, $7))))');
    end if;
    -- Publications carry no subject, so a subject filter leaves them out.
    if v_subject is null and (v_kind is null or v_kind <> 'deck') then
        v_branches := v_branches || (
            'select a.id, a.source_type as content_type, a.updated_at, a.user_id'
            ' from public.public_artifacts a where ($3::text is null or a.source_type = $3)'
            || v_artifact_words ||
            ' and ($4::text is null or a.user_id in (select publishing.school_members($4)))'
            ' and a.user_id not in (select publishing.blocked_by_caller())'
            ' and ($5::timestamptz is null or (a.updated_at <= $5 and (a.updated_at < $5'
            '      or (a.source_type, a.id) > ($6, $7))))');
    end if;
    if cardinality(v_branches) = 0 then
        return;
    end if;

    select string_agg('(' || b || ' order by 3 desc, 2, 1 limit $8 + $9)', ' union all '),
           string_agg('(select count(*) from (' || b || ') k)', ' + ')
        into v_page_sql, v_count_sql
        from unnest(v_branches) as b;
    v_sql := 'with page as (select * from (' || v_page_sql || ') m'
        '              order by updated_at desc, content_type, id limit $8 offset $9)'
        ' select p.id, p.content_type, coalesce(d.name, a.title), coalesce(d.description,'
        '        a.description), d.subject, coalesce(d.tags, ''{}''::text[]), d.emoji,'
        '        case when d.id is not null then (select count(*)::integer from public.cards c'
        '             where c.deck_id = d.id and not c.deleted) end,'
        '        (a.item_counts ->> ''total'')::numeric::integer, p.user_id, a.storage_path,'
        '        a.file_name, p.updated_at, (' || v_count_sql || ')::bigint'
        ' from page p'
        ' left join public.decks d on p.content_type = ''deck'' and d.id = p.id'
        ' left join public.public_artifacts a on p.content_type <> ''deck'' and a.id = p.id'
        ' order by p.updated_at desc, p.content_type, p.id';
    return query execute v_sql
        using v_patterns, v_subject, v_kind, v_school, p_after_updated_at, p_after_content_type,
              p_after_id, v_page_size, v_page::bigint * v_page_size;
end
$$;

revoke execute on function public.search_public_content(text, text, text, text, integer, integer,
                                                        timestamptz, text, text)
    from public;
grant execute on function public.search_public_content(text, text, text, text, integer, integer,
                                                       timestamptz, text, text)
    to anon, authenticated, service_role;
