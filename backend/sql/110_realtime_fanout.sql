-- Realtime without a lock at commit, and a change read back by many readers at the cost of one
-- plan per table. Same rules as before:
--
--  * Row changes travel as transactional logical decoding messages (prefix "tavora_realtime"),
--    one per statement holding the JSON array of its rows' messages, read by each server over
--    a replication connection of its own. NOTIFY queued them under a lock on the whole
--    database from the commit's start to its end, so writers committed one at a time.
--  * A signed-out session's end comes in the same stream, so delivery no longer asks the
--    database for every channel's session with every change.
--  * The shared-deck read policies ask for the share in the policy itself. The helper they
--    called was a security-definer SQL function with its own search_path, which PostgreSQL
--    cannot inline and parses and plans again in every statement; the share rows the
--    subquery needs are those made out to the reader, which deck_shares' own read policies let
--    him see, so the rule is the same.
--  * Each followed table has a read-back function of its own (realtime.read_back_<oid>) whose
--    query is planned once per connection and role, generic from the first run: the policies'
--    user id is read as it runs. Rows that a policy reading only the row (such as "is_public")
--    shows to everybody are found once for all readers.

create publication tavora_realtime;

-- A signed-out session travels in the same stream (prefix "tavora_sessions_ended", a JSON array
-- of ids), so that its channels stop before anything committed after it, in every server.
create function realtime.sessions_ended() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog, pg_temp
    as $$
declare
    ended text;
begin
    select json_agg(o.id::text)::text into ended from old_rows as o;
    if ended is not null then
        perform pg_logical_emit_message(true, 'tavora_sessions_ended', ended);
    end if;
    return null;
end
$$;
create trigger sessions_ended after delete on auth.sessions
    referencing old table as old_rows
    for each statement execute function realtime.sessions_ended();

create or replace function realtime.notify_changes() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog, pg_temp
    set timezone = 'UTC'
    as $$
declare
    key_of_new text;
    key_of_old text;
    batch text;
begin
    -- The key is read from the row itself: taking it out of the JSON would decode every string
    -- in it, and text cannot hold the U+0000 that json columns may.
    select '(select row_to_json(_k) from (select ' ||
           string_agg(format('(_n._r).%I', k), ', ') || ') as _k)',
           '(select row_to_json(_k) from (select ' ||
           string_agg(format('(_o._r).%I', k), ', ') || ') as _k)'
        into key_of_new, key_of_old from unnest(tg_argv) as k;
    -- The two transition tables of an update hold old and new rows in the same order, which
    -- pairs them even when the key changed.
    execute format(
        'select ''['' || string_agg(json_build_object(''schema'', $1, ''table'', $2, '
        '''type'', $3, ''commit_timestamp'', $4, ''key'', %s, ''record'', %s, '
        '''old_record'', %s)::text, '','' order by _i) || '']'' from %s',
        case tg_op when 'DELETE' then key_of_old else key_of_new end,
        case tg_op when 'DELETE' then 'null::json' else 'row_to_json(_n._r)' end,
        case tg_op when 'DELETE' then 'row_to_json(_o._r)'
                   when 'UPDATE' then key_of_old else 'null::json' end,
        case tg_op
            when 'INSERT' then
                '(select _r, row_number() over () as _i from new_rows as _r) as _n'
            when 'DELETE' then
                '(select _r, row_number() over () as _i from old_rows as _r) as _o'
            else '(select _r, row_number() over () as _i from new_rows as _r) as _n '
                 'join (select _r, row_number() over () as _j from old_rows as _r) as _o '
                 'on _o._j = _n._i'
        end)
        into batch
        using tg_table_schema, tg_table_name, tg_op,
              to_char(now(), 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"');
    if batch is not null then
        perform pg_logical_emit_message(true, 'tavora_realtime', batch);
    end if;
    return null;
end
$$;

drop policy decks_shared_read on public.decks;
create policy decks_shared_read on public.decks for select to authenticated
    using (exists (select 1 from public.deck_shares s
                   where s.deck_id = decks.id and s.receiver_id = auth.uid() and s.is_active));
drop policy cards_shared_read on public.cards;
create policy cards_shared_read on public.cards for select to authenticated
    using (exists (select 1 from public.deck_shares s
                   where s.deck_id = cards.deck_id and s.receiver_id = auth.uid()
                     and s.is_active));
drop policy card_attachments_shared_read on public.card_attachments;
create policy card_attachments_shared_read on public.card_attachments for select
    to authenticated
    using (exists (select 1 from public.deck_shares s
                   where s.deck_id = card_attachments.deck_id and s.receiver_id = auth.uid()
                     and s.is_active));

-- Makes the read-back function of one followed table. It reads the keys back as each reader in
-- turn and answers the positions (from 0) of the rows he may see. Its statements are static,
-- so PL/pgSQL keeps their plans, generic from the first run.
create function realtime.make_read_back(target regclass, key_columns text[]) returns void
    language plpgsql
    set search_path = pg_catalog, pg_temp
    as $$
declare
    matching text;
begin
    select string_agg(format('_t.%1$I = (_rows[_n]).%1$I', k), ' and ') into matching
        from unnest(key_columns) as k;
    execute format($f$
create or replace function realtime.%1$I(p_keys json, p_role text, p_readers text[])
    returns table (reader text, i int)
    language plpgsql
    set search_path = pg_catalog, pg_temp
    set plan_cache_mode = force_generic_plan
    as $body$
declare
    _rows %2$s[] := array(select json_populate_record(null::%2$s, _v)
                          from json_array_elements(p_keys) as _v);
    _ignored text;
begin
    if p_role not in ('anon', 'authenticated') then
        raise exception 'realtime read back runs as anon or authenticated only';
    end if;
    _ignored := set_config('request.jwt.claim.role', p_role, true);
    _ignored := set_config('role', p_role, true);
    foreach reader in array p_readers loop
        _ignored := set_config('request.jwt.claim.sub', reader, true);
        for i in select (_n - 1)::int from generate_subscripts(_rows, 1) as _n
                 where exists (select 1 from %2$s as _t where %3$s) loop
            return next;
        end loop;
    end loop;
end
$body$;
revoke all on function realtime.%1$I(json, text, text[]) from public;
$f$, 'read_back_' || target::oid, target, matching);
end
$$;

-- A select policy that reads nothing but the row (its columns, constants, immutable functions
-- and operators) says the same for every reader: e.g. decks_public_read, "is_public".
create function realtime.reads_only_the_row(p_policy oid, p_table oid) returns boolean
    language sql stable
    set search_path = pg_catalog, pg_temp
    as $$
        select not exists (
            select 1 from pg_depend d
            where d.classid = 'pg_policy'::regclass and d.objid = p_policy
              and not ((d.refclassid = 'pg_class'::regclass and d.refobjid = p_table)
                       or d.refclassid in ('pg_type'::regclass, 'pg_collation'::regclass)
                       or (d.refclassid = 'pg_proc'::regclass
                           and (select f.provolatile from pg_proc f where f.oid = d.refobjid) = 'i')
                       or (d.refclassid = 'pg_operator'::regclass
                           and (select f.provolatile from pg_operator o
                                join pg_proc f on f.oid = o.oprcode
                                where o.oid = d.refobjid) = 'i')))
    $$;

-- Which of a batch of changed rows (their positions, from 0) every reader of the role may see
-- now: those that a policy reading only the row lets him see, when no restrictive policy
-- applies. One statement for all readers, read as the server under the table's own name, so
-- that the policy reads the row's columns as in the table.
create function realtime.visible_to_all(p_table regclass, p_key_columns text[], p_keys json,
                                        p_role text)
    returns setof int
    language plpgsql
    set search_path = pg_catalog, pg_temp
    as $$
declare
    secured boolean;
    alias text;
    shared text;
    restrictive bigint;
    matching text;
begin
    if p_role not in ('anon', 'authenticated') then
        raise exception 'realtime.visible_to_all reads as anon or authenticated only';
    end if;
    select c.relrowsecurity, c.relname into secured, alias from pg_class c where c.oid = p_table;
    if secured then
        select string_agg('(' || pg_get_expr(p.polqual, p.polrelid) || ')', ' or ')
                   filter (where p.polpermissive
                                 and realtime.reads_only_the_row(p.oid, p.polrelid)),
               count(*) filter (where not p.polpermissive)
            into shared, restrictive
            from pg_policy p
            where p.polrelid = p_table and p.polcmd in ('r', '*') and p.polqual is not null
              and (p.polroles = '{0}' or exists (select 1 from unnest(p.polroles) as r
                                                  where pg_has_role(p_role, r, 'usage')));
    else
        shared := 'true';
        restrictive := 0;
    end if;
    if shared is null or restrictive > 0 then
        return;
    end if;
    select string_agg(format('%1$I.%2$I = _r.%2$I', alias, k), ' and ') into matching
        from unnest(p_key_columns) as k;
    return query execute format(
        'select (_k.i - 1)::int from json_array_elements($1) with ordinality as _k(v, i) '
        'cross join lateral json_populate_record(null::%1$s, _k.v) as _r '
        'where exists (select 1 from %1$s as %2$I where %3$s and (%4$s))',
        p_table, alias, matching, shared)
        using p_keys;
end
$$;

revoke all on function realtime.visible_to_all(regclass, text[], json, text) from public;

-- Which of a batch of changed rows each reader may see now: those every reader sees, then the
-- rest read back as each reader in turn by the table's read-back function (made on first use
-- for a table followed before it existed).
create or replace function realtime.visible_to(p_table regclass, p_key_columns text[], p_keys json,
                                               p_role text, p_readers text[])
    returns table (reader text, i int)
    language plpgsql
    set search_path = pg_catalog, pg_temp
    as $$
declare
    name text := 'read_back_' || p_table::oid;
    everyone int[];
    rest json;
    rest_index int[];
begin
    if to_regprocedure(format('realtime.%I(json, text, text[])', name)) is null then
        perform realtime.make_read_back(p_table, p_key_columns);
    end if;
    everyone := array(select realtime.visible_to_all(p_table, p_key_columns, p_keys, p_role));
    return query select r, e from unnest(p_readers) as r cross join unnest(everyone) as e;
    select json_agg(k.v order by k.n), array_agg((k.n - 1)::int order by k.n)
        into rest, rest_index
        from json_array_elements(p_keys) with ordinality as k(v, n)
        where not (k.n - 1)::int = any (everyone);
    if rest is not null then
        return query execute format('select f.reader, ($4)[f.i + 1] from realtime.%I($1, $2, $3) f',
                                    name)
            using rest, p_role, p_readers, rest_index;
    end if;
end
$$;

revoke all on function realtime.visible_to(regclass, text[], json, text, text[]) from public;

-- Which of the rows, as written, each reader's select policies let him see: for an insert whose
-- row was gone before it could be read back. The policies' own expressions are checked against
-- the row, under the same name as the table, so that they read its columns as in the table.
create function realtime.visible_as_written(p_table regclass, p_rows json, p_role text,
                                            p_readers text[])
    returns table (reader text, i int)
    language plpgsql
    set search_path = pg_catalog, pg_temp
    as $$
declare
    secured boolean;
    alias text;
    permissive text;
    restrictive text;
    query text;
    found_index int;
begin
    if p_role not in ('anon', 'authenticated') then
        raise exception 'realtime.visible_as_written reads as anon or authenticated only';
    end if;
    select c.relrowsecurity, c.relname into secured, alias from pg_class c where c.oid = p_table;
    select string_agg('(' || pg_get_expr(p.polqual, p.polrelid) || ')', ' or ')
               filter (where p.polpermissive),
           string_agg('(' || pg_get_expr(p.polqual, p.polrelid) || ')', ' and ')
               filter (where not p.polpermissive)
        into permissive, restrictive
        from pg_policy p
        where p.polrelid = p_table and p.polcmd in ('r', '*') and p.polqual is not null
          and (p.polroles = '{0}' or exists (select 1 from unnest(p.polroles) as r
                                                  where pg_has_role(p_role, r, 'usage')));
    if not secured then
        permissive := 'true';
        restrictive := null;
    end if;
    if permissive is null then
        return;
    end if;
    query := format('select (_k.i - 1)::int from json_array_elements($1) with ordinality '
                    'as _k(v, i) cross join lateral json_populate_record(null::%s, _k.v) as %I '
                    'where (%s) and (%s)',
                    p_table, alias, permissive, coalesce(restrictive, 'true'));
    perform set_config('request.jwt.claim.role', p_role, true);
    perform set_config('role', p_role, true);
    foreach reader in array p_readers loop
        perform set_config('request.jwt.claim.sub', reader, true);
        for found_index in execute query using p_rows loop
            i := found_index;
            return next;
        end loop;
    end loop;
end
$$;

revoke all on function realtime.visible_as_written(regclass, json, text, text[]) from public;

-- Following a table makes its read-back function too.
create or replace function realtime.track(target regclass) returns void
    language plpgsql
    set search_path = pg_catalog, pg_temp
    as $$
declare
    key_columns text;
    key_names text[];
begin
    select string_agg(quote_literal(a.attname), ', ' order by k.ord),
           array_agg(a.attname::text order by k.ord)
        into key_columns, key_names
    from pg_index i
    cross join lateral unnest(i.indkey) with ordinality as k(attnum, ord)
    join pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.attnum
    where i.indrelid = target and i.indisprimary;
    if key_columns is null then
        raise exception 'realtime.track: % has no primary key', target;
    end if;
    execute format('drop trigger if exists realtime_changes on %s', target);
    execute format('drop trigger if exists realtime_changes_update on %s', target);
    execute format('drop trigger if exists realtime_changes_delete on %s', target);
    execute format('create trigger realtime_changes after insert on %s '
                   'referencing new table as new_rows '
                   'for each statement execute function realtime.notify_changes(%s)',
                   target, key_columns);
    execute format('create trigger realtime_changes_update after update on %s '
                   'referencing old table as old_rows new table as new_rows '
                   'for each statement execute function realtime.notify_changes(%s)',
                   target, key_columns);
    execute format('create trigger realtime_changes_delete after delete on %s '
                   'referencing old table as old_rows '
                   'for each statement execute function realtime.notify_changes(%s)',
                   target, key_columns);
    perform realtime.make_read_back(target, key_names);
end
$$;

do $$
declare
    followed regclass;
begin
    for followed in select t.tgrelid::regclass from pg_trigger t
                    where t.tgname = 'realtime_changes' and not t.tgisinternal loop
        perform realtime.track(followed);
    end loop;
end
$$;
