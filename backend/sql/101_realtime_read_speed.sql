-- A change reaches a hundred readers of a quiz, each reading it back under his row-level
-- security, so the read back and the policies' helpers run once per reader and row. Same rules,
-- cheaper to answer:
--
--  * The helpers are plpgsql, whose statements stay planned for the connection's life (a SQL
--    function's body is planned anew in every statement that calls it), and they read the
--    user's id once, so that it is a key for the indexes rather than a setting parsed per row.
--  * realtime.visible_to keeps one prepared statement per table and role on its connection and
--    runs it for each reader: its plan holds the policies, and auth.uid() is read when it runs,
--    so one plan serves every reader. PostgreSQL plans it again when the current role or the
--    table's policies change.

create or replace function quiz.is_host(p_session_id text) returns boolean
    language plpgsql stable security definer
    set search_path = pg_catalog, public
    as $$
declare
    uid uuid := auth.uid();
begin
    return exists (select 1 from public.game_sessions where id = p_session_id and host_id = uid);
end
$$;

create or replace function quiz.is_member(p_session_id text) returns boolean
    language plpgsql stable security definer
    set search_path = pg_catalog, public
    as $$
declare
    uid uuid := auth.uid();
begin
    return exists (select 1 from public.game_sessions where id = p_session_id and host_id = uid)
        or exists (select 1 from public.game_players
                   where session_id = p_session_id and user_id = uid);
end
$$;

create or replace function quiz.is_revealed(p_session_id text, p_question_index integer)
    returns boolean
    language plpgsql stable security definer
    set search_path = pg_catalog, public
    as $$
begin
    return exists (select 1 from public.game_sessions
                   where id = p_session_id
                     and (p_question_index < current_question_index
                          or (p_question_index = current_question_index
                              and status in ('result', 'leaderboard', 'ended'))));
end
$$;

create or replace function realtime.visible_to(p_table regclass, p_key_columns text[], p_keys json,
                                               p_role text, p_readers text[])
    returns table (reader text, i int)
    language plpgsql
    set search_path = pg_catalog, pg_temp
    as $$
declare
    prepared text;
    matching text;
    run text;
    found_index int;
begin
    if p_role not in ('anon', 'authenticated') then
        raise exception 'realtime.visible_to reads as anon or authenticated only';
    end if;
    -- By the table's oid: a table made again under the same name gets a statement of its own.
    prepared := format('realtime_visible_%s_%s', p_role, p_table::oid);
    if not exists (select 1 from pg_prepared_statements where name = prepared) then
        select string_agg(format('_t.%1$I = _r.%1$I', k), ' and ') into matching
            from unnest(p_key_columns) as k;
        execute format('prepare %1$I(json) as select (_k.i - 1)::int '
                       'from json_array_elements($1) with ordinality as _k(v, i) '
                       'cross join lateral json_populate_record(null::%2$s, _k.v) as _r '
                       'where exists (select 1 from %2$s as _t where %3$s)',
                       prepared, p_table, matching);
    end if;
    run := format('execute %I(%L)', prepared, p_keys);
    perform set_config('request.jwt.claim.role', p_role, true);
    perform set_config('role', p_role, true);
    foreach reader in array p_readers loop
        perform set_config('request.jwt.claim.sub', reader, true);
        for found_index in execute run loop
            i := found_index;
            return next;
        end loop;
    end loop;
end
$$;

revoke all on function realtime.visible_to(regclass, text[], json, text, text[]) from public;
