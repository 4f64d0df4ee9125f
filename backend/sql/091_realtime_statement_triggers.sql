-- Row changes are sent by statement-level triggers: one trigger call per statement reads all
-- the rows it changed from its transition tables, where a row trigger ran a dynamic query and
-- built its message on every row. The messages, one per row and in the order the rows were
-- changed, stay exactly as 090_realtime.sql describes them.

-- Runs as the owner for the same reason as realtime.notify_change did. tg_argv holds the key
-- columns; the transition tables are new_rows and old_rows.
create function realtime.notify_changes() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog, pg_temp
    set timezone = 'UTC'
    as $$
declare
    key_of_new text;
    key_of_old text;
    message text;
    parked bigint;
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
    for message in execute format(
        'select json_build_object(''schema'', $1, ''table'', $2, ''type'', $3, '
        '''commit_timestamp'', $4, ''key'', %s, ''record'', %s, ''old_record'', %s)::text '
        'from %s order by _i',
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
        using tg_table_schema, tg_table_name, tg_op,
              to_char(now(), 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"')
    loop
        if octet_length(message) >= 8000 then
            delete from realtime.large_changes where created_at < now() - interval '1 hour';
            insert into realtime.large_changes (payload) values (message) returning id into parked;
            message := json_build_object('large', parked)::text;
        end if;
        perform pg_notify('tavora_realtime', message);
    end loop;
    return null;
end
$$;

-- A trigger with transition tables takes one event, so a table gets three. The insert trigger
-- keeps the old name, by which the server finds the followed tables.
create or replace function realtime.track(target regclass) returns void
    language plpgsql
    set search_path = pg_catalog, pg_temp
    as $$
declare
    key_columns text;
begin
    select string_agg(quote_literal(a.attname), ', ' order by k.ord) into key_columns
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

drop function realtime.notify_change();
