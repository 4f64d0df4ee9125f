-- Publications (files anybody can open by their share URL), the public search over them and the
-- public decks, reports of public decks, a user's blocks, and the view and copy counters.

-- Helpers and row types of the public procedures; nothing here is callable over REST.
create schema publishing;
grant usage on schema publishing to anon, authenticated, service_role;

create table public.public_artifacts (
    id text primary key default gen_random_uuid()::text,
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    source_type text not null check (source_type in ('note', 'mindmap', 'folder', 'room')),
    source_id text not null check (source_id <> ''),
    title text not null default 'Untitled',
    description text not null default '',
    storage_path text not null,
    file_name text not null default '',
    mime_type text not null default 'application/octet-stream',
    search_text text not null default '',
    -- Whole, non-negative counts by kind, so that the search can read them without failing.
    item_counts jsonb not null default '{}' check (
        jsonb_typeof(item_counts) = 'object' and not jsonb_path_exists(item_counts,
            '$.* ? (@.type() != "number" || @ < 0 || @ > 2147483647 || @.floor() != @)')),
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    unique (user_id, source_type, source_id)
);
create index public_artifacts_updated_idx on public.public_artifacts (updated_at desc);

-- Kept with their publication and removed with it: once it is taken down, its files are gone.
create table public.public_artifact_revisions (
    id uuid primary key default gen_random_uuid(),
    artifact_id text not null references public.public_artifacts (id) on delete cascade,
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    revision integer not null check (revision >= 1),
    storage_path text not null,
    title text not null default 'Untitled',
    description text not null default '',
    file_name text not null default '',
    mime_type text not null default 'application/octet-stream',
    item_counts jsonb not null default '{}' check (jsonb_typeof(item_counts) = 'object'),
    created_at timestamptz not null default now()
);
create index public_artifact_revisions_artifact_idx
    on public.public_artifact_revisions (artifact_id, revision desc);
create index public_artifact_revisions_user_idx on public.public_artifact_revisions (user_id);

create table public.public_deck_reports (
    id uuid primary key default gen_random_uuid(),
    reporter_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    deck_id text not null references public.decks (id) on delete cascade,
    reason text not null default 'other' check (reason in (
        'sexual_content', 'harassment_or_hate', 'violence_or_danger', 'copyright',
        'spam_or_scam', 'other')),
    details text,
    status text not null default 'open',
    created_at timestamptz not null default now(),
    unique (reporter_id, deck_id)
);
create index public_deck_reports_deck_idx on public.public_deck_reports (deck_id);

create table public.blocked_users (
    blocker_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    blocked_user_id uuid not null references auth.users (id) on delete cascade,
    created_at timestamptz not null default now(),
    primary key (blocker_id, blocked_user_id),
    check (blocker_id <> blocked_user_id)
);

grant select on public.public_artifacts to anon;
grant select, insert, update, delete
    on public.public_artifacts, public.public_artifact_revisions, public.blocked_users
    to authenticated, service_role;
-- A reporter may re-send his report (an upsert reads the row it replaces) but not withdraw it.
grant select, insert, update on public.public_deck_reports to authenticated;
grant select, insert, update, delete on public.public_deck_reports to service_role;

alter table public.public_artifacts enable row level security;
alter table public.public_artifact_revisions enable row level security;
alter table public.public_deck_reports enable row level security;
alter table public.blocked_users enable row level security;

-- A publication's file lies in the publisher's own folder of the bucket, so nobody can present
-- another user's file as his.
create function publishing.in_own_folder(p_path text) returns boolean
    language sql stable
    as $$ select split_part(p_path, '/', 1) = auth.uid()::text $$;
grant execute on function publishing.in_own_folder(text) to authenticated, service_role;

create policy public_artifacts_own on public.public_artifacts for all to authenticated
    using (user_id = auth.uid())
    with check (user_id = auth.uid() and publishing.in_own_folder(storage_path));
create policy public_artifacts_public_read on public.public_artifacts for select
    to anon, authenticated
    using (true);

create policy public_artifact_revisions_own on public.public_artifact_revisions for all
    to authenticated
    using (user_id = auth.uid())
    with check (user_id = auth.uid() and publishing.in_own_folder(storage_path)
                and exists (select 1 from public.public_artifacts a
                            where a.id = artifact_id and a.user_id = auth.uid()));

-- Only decks that are public can be reported, and only as open; moderators change the status.
create policy public_deck_reports_read_own on public.public_deck_reports for select
    to authenticated
    using (reporter_id = auth.uid());
create policy public_deck_reports_insert on public.public_deck_reports for insert
    to authenticated
    with check (reporter_id = auth.uid() and status = 'open'
                and exists (select 1 from public.decks d where d.id = deck_id and d.is_public));
create policy public_deck_reports_update on public.public_deck_reports for update
    to authenticated
    using (reporter_id = auth.uid())
    with check (reporter_id = auth.uid() and status = 'open'
                and exists (select 1 from public.decks d where d.id = deck_id and d.is_public));

create policy blocked_users_own on public.blocked_users for all to authenticated
    using (blocker_id = auth.uid()) with check (blocker_id = auth.uid());

-- One row of the public search.
create type publishing.public_item as (
    id text,
    content_type text,
    name text,
    description text,
    subject text,
    tags text[],
    emoji text,
    card_count integer,
    item_count integer,
    user_id uuid,
    storage_path text,
    file_name text,
    updated_at timestamptz,
    total_count bigint
);

-- A publication as its preview reads it.
create type publishing.publication as (
    id text,
    user_id uuid,
    content_type text,
    source_id text,
    name text,
    description text,
    storage_path text,
    file_name text,
    mime_type text,
    item_counts jsonb,
    item_count integer,
    created_at timestamptz,
    updated_at timestamptz
);

-- The owners the caller has blocked; the caller may read only his own blocks anyway, and the
-- search must also run for callers without a user.
create function publishing.blocked_by_caller() returns setof uuid
    language sql stable security definer
    set search_path = pg_catalog
    as $$
        select b.blocked_user_id from public.blocked_users b where b.blocker_id = auth.uid()
    $$;
revoke execute on function publishing.blocked_by_caller() from public;
grant execute on function publishing.blocked_by_caller() to anon, authenticated, service_role;

-- The users whose profile names the school. Profiles arrive with a later migration and are
-- private to their owner, so this looks them up as the schema owner, by name, at call time.
create function publishing.school_members(p_school_id text) returns setof uuid
    language plpgsql stable security definer
    set search_path = pg_catalog
    as $$
begin
    if to_regclass('public.profiles') is null then
        return;
    end if;
    return query execute 'select p.id from public.profiles p where p.school_id::text = $1'
        using p_school_id;
end
$$;
revoke execute on function publishing.school_members(text) from public;
grant execute on function publishing.school_members(text) to anon, authenticated, service_role;

-- One page of public decks and publications, newest first. Every word of the query must occur,
-- in any letter case, in the item's name, description, subject, tags or search text.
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
    v_words text[] := array_remove(
        regexp_split_to_array(lower(btrim(coalesce(p_query, ''))), '\s+'), '');
    v_subject text := nullif(btrim(p_subject), '');
    v_kind text := nullif(btrim(p_content_type), '');
    v_school text := nullif(btrim(p_school_id), '');
    v_page integer := coalesce(p_page, 0);
    v_page_size integer := coalesce(p_page_size, 30);
begin
    if v_page < 0 then
        raise exception 'p_page must be 0 or more' using errcode = '22023';
    end if;
    if v_page_size < 1 or v_page_size > 100 then
        raise exception 'p_page_size must be between 1 and 100' using errcode = '22023';
    end if;
    if v_kind is not null and v_kind not in ('deck', 'folder', 'mindmap', 'note', 'room') then
        raise exception 'unknown content type %', v_kind using errcode = '22023';
    end if;
    return query
    with items as (
        select d.id, 'deck'::text as content_type, d.name, d.description, d.subject, d.tags,
               d.emoji,
               (select count(*)::integer from public.cards c
                where c.deck_id = d.id and not c.deleted) as card_count,
               null::integer as item_count, d.user_id, null::text as storage_path,
               null::text as file_name, d.updated_at,
               lower(concat_ws(' ', d.name, d.description, d.subject,
                               array_to_string(d.tags, ' '))) as haystack
        from public.decks d
        where d.is_public
          and (v_kind is null or v_kind = 'deck')
          and (v_subject is null or lower(d.subject) = lower(v_subject))
        union all
        -- Publications carry no subject, so a subject filter leaves them out.
        select a.id, a.source_type, a.title, a.description, null::text, '{}'::text[],
               null::text, null::integer, (a.item_counts ->> 'total')::numeric::integer,
               a.user_id, a.storage_path, a.file_name, a.updated_at,
               lower(concat_ws(' ', a.title, a.description, a.search_text))
        from public.public_artifacts a
        where v_subject is null
          and (v_kind is null or v_kind = a.source_type)
    )
    select i.id, i.content_type, i.name, i.description, i.subject, i.tags, i.emoji,
           i.card_count, i.item_count, i.user_id, i.storage_path, i.file_name, i.updated_at,
           count(*) over ()
    from items i
    where (v_school is null or i.user_id in (select publishing.school_members(v_school)))
      and i.user_id not in (select publishing.blocked_by_caller())
      and not exists (select 1 from unnest(v_words) as w (word)
                      where position(w.word in i.haystack) = 0)
    order by i.updated_at desc, i.content_type, i.id
    limit v_page_size offset v_page::bigint * v_page_size;
end
$$;

-- The publication with that id while it is published.
create function public.get_public_artifact(p_id text)
    returns setof publishing.publication
    language plpgsql stable security invoker
    set search_path = pg_catalog
    as $$
begin
    if nullif(btrim(p_id), '') is null then
        raise exception 'p_id is required' using errcode = '22023';
    end if;
    return query
    select a.id, a.user_id, a.source_type, a.source_id, a.title, a.description, a.storage_path,
           a.file_name, a.mime_type, a.item_counts,
           (a.item_counts ->> 'total')::numeric::integer, a.created_at, a.updated_at
    from public.public_artifacts a
    where a.id = p_id;
end
$$;

-- The counters run as the schema owner, since viewers may not write the deck; they touch the
-- counter of a public deck and nothing else.
create function public.increment_deck_view(p_deck_id text) returns void
    language plpgsql security definer
    set search_path = pg_catalog
    as $$
begin
    if nullif(btrim(p_deck_id), '') is null then
        raise exception 'p_deck_id is required' using errcode = '22023';
    end if;
    update public.decks set view_count = view_count + 1 where id = p_deck_id and is_public;
end
$$;

create function public.increment_deck_copy(p_deck_id text) returns void
    language plpgsql security definer
    set search_path = pg_catalog
    as $$
begin
    if nullif(btrim(p_deck_id), '') is null then
        raise exception 'p_deck_id is required' using errcode = '22023';
    end if;
    update public.decks set copy_count = copy_count + 1 where id = p_deck_id and is_public;
end
$$;

revoke execute on function public.increment_deck_view(text), public.increment_deck_copy(text)
    from public;
grant execute on function public.increment_deck_view(text), public.increment_deck_copy(text)
    to anon, authenticated, service_role;
