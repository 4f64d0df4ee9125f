-- A search's cost grows with its words times the rows it looks at: a query is at most 200
-- characters and 10 different words (a word given twice is looked for once), else 400.
alter function public.search_public_content(text, text, text, text, integer, integer)
    rename to search_public_content_unbounded;
alter function public.search_public_content_unbounded(text, text, text, text, integer, integer)
    set schema publishing;

create function public.search_public_content(
    p_query text default '',
    p_subject text default null,
    p_content_type text default null,
    p_school_id text default null,
    p_page integer default 0,
    p_page_size integer default 30)
    returns setof publishing.public_item
    language plpgsql stable security invoker
    set search_path = pg_catalog
    as $$
declare
    v_words text[];
begin
    if length(coalesce(p_query, '')) > 200 then
        raise exception 'p_query must be at most 200 characters' using errcode = '22023';
    end if;
    select coalesce(array_agg(distinct w), '{}') into v_words
        from unnest(regexp_split_to_array(lower(btrim(coalesce(p_query, ''))), '\s+')) as w
        where w <> '';
    if cardinality(v_words) > 10 then
        raise exception 'p_query must have at most 10 different words' using errcode = '22023';
    end if;
    return query select * from publishing.search_public_content_unbounded(
        array_to_string(v_words, ' '), p_subject, p_content_type, p_school_id, p_page,
        p_page_size);
end
$$;

revoke execute on function public.search_public_content(text, text, text, text, integer, integer)
    from public;
grant execute on function public.search_public_content(text, text, text, text, integer, integer)
    to anon, authenticated, service_role;
