-- Which of a batch of changed rows each reader may see now, in one statement for every reader
-- of a table: the server calls it with the rows' keys and the readers' ids, as the owner, and
-- it reads the rows back as each reader in turn under row-level security. Its own transaction
-- keeps the role and claims it sets.
create function realtime.visible_to(p_table regclass, p_key_columns text[], p_keys json,
                                    p_role text, p_readers text[])
    returns table (reader text, i int)
    language plpgsql
    set search_path = pg_catalog, pg_temp
    as $$
declare
    matching text;
    query text;
    found_index int;
begin
    if p_role not in ('anon', 'authenticated') then
        raise exception 'realtime.visible_to reads as anon or authenticated only';
    end if;
    select string_agg(format('_t.%1$I = _r.%1$I', k), ' and ') into matching
        from unnest(p_key_columns) as k;
    query := format('select (_k.i - 1)::int from json_array_elements($1) with ordinality '
                    'as _k(v, i) cross join lateral json_populate_record(null::%1$s, _k.v) as _r '
                    'where exists (select 1 from %1$s as _t where %2$s)', p_table, matching);
    perform set_config('request.jwt.claim.role', p_role, true);
    perform set_config('role', p_role, true);
    foreach reader in array p_readers loop
        perform set_config('request.jwt.claim.sub', reader, true);
        -- Planned again for each reader, so that the policies see his id.
        for found_index in execute query using p_keys loop
            i := found_index;
            return next;
        end loop;
    end loop;
end
$$;

revoke all on function realtime.visible_to(regclass, text[], json, text, text[]) from public;
