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

create index decks_public_order_idx on public.decks (updated_at desc, id) include (user_id)
    where is_public;
create index decks_public_words_idx on public.decks using gin (
    publishing.deck_haystack(name, description, subject, tags) publishing.gin_trgm_ops)
    where is_public;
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
    language plpgsql stable security invoker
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
            ' and publishing.deck_haystack(d.name, d.description, d.subject, d.tags) like $1[%s]',
            i);
        v_artifact_words := v_artifact_words || format(
            ' and publishing.artifact_haystack(a.title, a.description, a.search_text) like $1[%s]',
            i);
    end loop;

    if v_kind is null or v_kind = 'deck' then
        v_branches := v_branches || (
            'select d.id, ''deck''::text as content_type, d.updated_at, d.user_id'
            ' from public.decks d where d.is_public'
            ' and ($2::text is null or lower(d.subject) = lower($2))' || v_deck_words);
    end if;
    -- Publications carry no subject, so a subject filter leaves them out.
    if v_subject is null and (v_kind is null or v_kind <> 'deck') then
        v_branches := v_branches || (
            'select a.id, a.source_type as content_type, a.updated_at, a.user_id'
            ' from public.public_artifacts a where ($3::text is null or a.source_type = $3)'
            || v_artifact_words);
    end if;
    if cardinality(v_branches) = 0 then
        return;
    end if;

    v_sql := 'with matches as (' || array_to_string(v_branches, ' union all ') || '),'
        ' visible as ('
        '   select m.* from matches m'
        '   where ($4::text is null or m.user_id in (select publishing.school_members($4)))'
        '     and m.user_id not in (select publishing.blocked_by_caller())'
        '     and ($5::timestamptz is null or m.updated_at < $5'
        '          or (m.updated_at = $5 and (m.content_type, m.id) > ($6, $7)))),'
        ' counted as (select count(*) as n from visible),'
        ' page as (select * from visible order by updated_at desc, content_type, id'
        '          limit $8 offset $9)'
        ' select p.id, p.content_type, coalesce(d.name, a.title), coalesce(d.description,'
        '        a.description), d.subject, coalesce(d.tags, ''{}''::text[]), d.emoji,'
        '        case when d.id is not null then (select count(*)::integer from public.cards c'
        '             where c.deck_id = d.id and not c.deleted) end,'
        '        (a.item_counts ->> ''total'')::numeric::integer, p.user_id, a.storage_path,'
        '        a.file_name, p.updated_at, (select n from counted)'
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
