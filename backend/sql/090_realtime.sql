-- Row changes for the realtime websocket: a trigger on each followed table sends every insert,
-- update and delete to the server on one NOTIFY channel, "tavora_realtime".
--
-- The message is JSON: {"schema", "table", "type", "commit_timestamp", "key", "record",
-- "old_record"}. "key" holds the primary key columns of the row (of the old row for a delete);
-- "record" is the new row (insert, update); "old_record" is the whole old row for a delete and
-- only the old key for an update, so a row's earlier contents never reach a reader of its
-- present ones. A message of 8000 bytes or more does not fit NOTIFY: it is kept in
-- realtime.large_changes and the notification carries {"large": id} instead.

create schema realtime;

create table realtime.large_changes (
    id bigint generated always as identity primary key,
    payload text not null,
    created_at timestamptz not null default now()
);
create index large_changes_created_at_idx on realtime.large_changes (created_at);

-- Runs as the owner, so that writers without rights on the realtime schema can park a large
-- change. The time zone is fixed so that rows read the same whoever wrote them.
create function realtime.notify_change() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog, pg_temp
    set timezone = 'UTC'
    as $$
declare
    changed json;
    old_row json;
    key_row json;
    old_key json;
    key_query text;
    message text;
    parked bigint;
begin
    -- The key is read from the row itself: taking it out of the JSON would decode every string
    -- in it, and text cannot hold the U+0000 that json columns may.
    select 'select row_to_json(_k) from (select ' ||
           string_agg(format('($1).%I', k), ', ') || ') as _k'
        into key_query from unnest(tg_argv) as k;
    if tg_op <> 'DELETE' then
        changed := row_to_json(new);
        execute key_query into key_row using new;
    end if;
    if tg_op <> 'INSERT' then
        old_row := row_to_json(old);
        execute key_query into old_key using old;
    end if;
    if tg_op = 'DELETE' then
        key_row := old_key;
    end if;
    message := json_build_object(
        'schema', tg_table_schema,
        'table', tg_table_name,
        'type', tg_op,
        'commit_timestamp', to_char(now(), 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
        'key', key_row,
        'record', changed,
        'old_record', case when tg_op = 'DELETE' then old_row else old_key end)::text;
    if octet_length(message) >= 8000 then
        -- Parked messages are read by the listeners within moments; an hour is ample.
        delete from realtime.large_changes where created_at < now() - interval '1 hour';
        insert into realtime.large_changes (payload) values (message) returning id into parked;
        message := json_build_object('large', parked)::text;
    end if;
    perform pg_notify('tavora_realtime', message);
    return null;
end
$$;

-- Follows one table: its changes are sent from now on. Later migrations call this for their
-- own tables. Running it again for the same table changes nothing.
create function realtime.track(target regclass) returns void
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
    execute format('create trigger realtime_changes after insert or update or delete on %s '
                   'for each row execute function realtime.notify_change(%s)',
                   target, key_columns);
end
$$;

do $$
declare
    name text;
begin
    foreach name in array array['folders', 'decks', 'cards', 'card_attachments', 'card_flags',
                                'deck_shares', 'game_sessions', 'game_players',
                                'game_questions', 'game_answers'] loop
        if to_regclass('public.' || quote_ident(name)) is not null then
            perform realtime.track(to_regclass('public.' || quote_ident(name)));
        end if;
    end loop;
end
$$;
