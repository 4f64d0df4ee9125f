-- The user's own rows beside the library: notes documents, mind maps, the school profile, the
-- typing estimate, and the study figures that only the server writes.

-- Everything that is taken from a document's or a map's content is json, not text: a JSON
-- string may carry the escape \u0000, which text (and jsonb) refuse, and the whole row would be
-- lost with it. A json string reads back to the client as the same string.
create table public.notes_documents (
    id text primary key,
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    folder_id text,
    name json check (name is null or json_typeof(name) in ('string', 'null')),
    preview json check (preview is null or json_typeof(preview) in ('string', 'null')),
    name_manually_set boolean not null default false,
    content json not null default '{}' check (json_typeof(content) = 'object'),
    icon text,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);
create index notes_documents_user_folder_idx on public.notes_documents (user_id, folder_id);

-- updated_at is read back in UTC; a time sent without a zone is taken as UTC.
create table public.mindmaps (
    id text primary key,
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    folder_id text,
    title json check (title is null or json_typeof(title) in ('string', 'null')),
    content json not null default '{}' check (json_typeof(content) = 'object'),
    icon text,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);
create index mindmaps_user_folder_idx on public.mindmaps (user_id, folder_id);

create table public.typing_progress (
    user_id uuid primary key default auth.uid() references auth.users (id) on delete cascade,
    observed_avg_wpm double precision not null default 0,
    observed_count integer not null default 0,
    best_typing_wpm double precision not null default 0,
    nudge_done boolean not null default false,
    -- The client's time of the change, kept as sent; nothing reads it back.
    updated_at text
);

-- Verified schools come from the server; users add unverified ones with a name and a type only,
-- so nobody can claim an e-mail domain for a school of his own.
create table public.schools (
    id uuid primary key default gen_random_uuid(),
    name text not null check (btrim(name) <> ''),
    short_name text,
    type text not null default 'university',
    country text,
    domain text,
    is_verified boolean not null default false,
    created_by uuid default auth.uid() references auth.users (id) on delete set null,
    created_at timestamptz not null default now()
);
create index schools_domain_idx on public.schools (domain);

create table public.profiles (
    id uuid primary key default auth.uid() references auth.users (id) on delete cascade,
    school_id uuid references public.schools (id) on delete set null,
    school_name_raw text,
    school_type text,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

-- Study time per user and card, summed over every review.
create table public.progress (
    user_id uuid not null references auth.users (id) on delete cascade,
    card_id text not null references public.cards (id) on delete cascade,
    deck_id text not null references public.decks (id) on delete cascade,
    duration_seconds bigint not null default 0,
    review_count integer not null default 0,
    correct_count integer not null default 0,
    last_reviewed_at timestamptz,
    primary key (user_id, card_id)
);
create index progress_deck_idx on public.progress (deck_id);

-- One deck's figures over all its readers, shown to the deck's owner.
create table public.deck_analytics (
    deck_id text primary key references public.decks (id) on delete cascade,
    view_count integer not null default 0,
    copy_count integer not null default 0,
    review_count bigint not null default 0,
    correct_count bigint not null default 0,
    total_duration_seconds bigint not null default 0,
    updated_at timestamptz not null default now()
);

grant select, insert, update, delete
    on public.notes_documents, public.mindmaps, public.typing_progress, public.profiles
    to authenticated;
grant select on public.schools to authenticated;
grant insert (name, type, is_verified) on public.schools to authenticated;
grant select on public.progress, public.deck_analytics to authenticated;
grant all on public.notes_documents, public.mindmaps, public.typing_progress, public.schools,
    public.profiles, public.progress, public.deck_analytics to service_role;

alter table public.notes_documents enable row level security;
alter table public.mindmaps enable row level security;
alter table public.typing_progress enable row level security;
alter table public.schools enable row level security;
alter table public.profiles enable row level security;
alter table public.progress enable row level security;
alter table public.deck_analytics enable row level security;

create policy notes_documents_own on public.notes_documents for all to authenticated
    using (user_id = auth.uid()) with check (user_id = auth.uid());
create policy mindmaps_own on public.mindmaps for all to authenticated
    using (user_id = auth.uid()) with check (user_id = auth.uid());
create policy typing_progress_own on public.typing_progress for all to authenticated
    using (user_id = auth.uid()) with check (user_id = auth.uid());
create policy profiles_own on public.profiles for all to authenticated
    using (id = auth.uid()) with check (id = auth.uid());

create policy schools_read on public.schools for select to authenticated using (true);
create policy schools_add_unverified on public.schools for insert to authenticated
    with check (not is_verified and created_by = auth.uid());

create policy progress_own_read on public.progress for select to authenticated
    using (user_id = auth.uid());
create policy deck_analytics_owner_read on public.deck_analytics for select to authenticated
    using (exists (select 1 from public.decks d
                   where d.id = deck_analytics.deck_id and d.user_id = auth.uid()));

-- The writers of the server-only figures live outside public, so they are no procedures of the
-- REST interface.
create schema analytics;
grant usage on schema analytics to authenticated;

create function analytics.apply_card_review(p_card_id text, p_deck_id text, p_user_id uuid,
                                             p_duration_sec integer, p_is_correct boolean)
    returns void
    language plpgsql security definer
    set search_path = pg_catalog, public
    as $$
begin
    if p_user_id is null or p_user_id is distinct from auth.uid() then
        raise exception 'a review is recorded for the caller only' using errcode = '42501';
    end if;
    insert into public.progress as p
        (user_id, card_id, deck_id, duration_seconds, review_count, correct_count,
         last_reviewed_at)
        values (p_user_id, p_card_id, p_deck_id, p_duration_sec, 1,
                case when p_is_correct then 1 else 0 end, now())
        on conflict (user_id, card_id) do update
            set deck_id = excluded.deck_id,
                duration_seconds = p.duration_seconds + excluded.duration_seconds,
                review_count = p.review_count + 1,
                correct_count = p.correct_count + excluded.correct_count,
                last_reviewed_at = excluded.last_reviewed_at;
    insert into public.deck_analytics as a
        (deck_id, review_count, correct_count, total_duration_seconds)
        values (p_deck_id, 1, case when p_is_correct then 1 else 0 end, p_duration_sec)
        on conflict (deck_id) do update
            set review_count = a.review_count + 1,
                correct_count = a.correct_count + excluded.correct_count,
                total_duration_seconds = a.total_duration_seconds + excluded.total_duration_seconds,
                updated_at = now();
end
$$;
revoke all on function analytics.apply_card_review(text, text, uuid, integer, boolean) from public;
grant execute on function analytics.apply_card_review(text, text, uuid, integer, boolean)
    to authenticated;

-- Runs as the caller, so that the deck counts as readable exactly when row-level security lets
-- the caller read it (his own, a public one, or one shared with him); only the write is
-- privileged.
create function public.record_card_review(p_card_id text, p_deck_id text, p_user_id uuid,
                                          p_duration_sec integer, p_is_correct boolean)
    returns void
    language plpgsql security invoker
    set search_path = pg_catalog, public
    as $$
begin
    if auth.uid() is null or p_user_id is distinct from auth.uid() then
        raise exception 'a review is recorded for the caller only' using errcode = '42501';
    end if;
    if p_card_id is null or p_deck_id is null or p_is_correct is null then
        raise exception 'card, deck and result are required' using errcode = '22023';
    end if;
    if p_duration_sec is null or p_duration_sec < 0 or p_duration_sec > 3600 then
        raise exception 'p_duration_sec must lie between 0 and 3600' using errcode = '22023';
    end if;
    if not exists (select 1 from public.cards c join public.decks d on d.id = c.deck_id
                   where c.id = p_card_id and d.id = p_deck_id) then
        raise exception 'no such card in a deck the caller may read' using errcode = '42501';
    end if;
    perform analytics.apply_card_review(p_card_id, p_deck_id, p_user_id, p_duration_sec,
                                        p_is_correct);
end
$$;
revoke all on function public.record_card_review(text, text, uuid, integer, boolean) from public;
grant execute on function public.record_card_review(text, text, uuid, integer, boolean)
    to authenticated;

-- The public counters are kept on the deck row; the analytics row follows them, so the owner
-- sees one figure wherever it is read.
create function analytics.copy_deck_counters() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog, public
    as $$
begin
    insert into public.deck_analytics as a (deck_id, view_count, copy_count)
        values (new.id, new.view_count, new.copy_count)
        on conflict (deck_id) do update
            set view_count = excluded.view_count,
                copy_count = excluded.copy_count,
                updated_at = now();
    return null;
end
$$;
revoke all on function analytics.copy_deck_counters() from public;

create trigger decks_counters_to_analytics
    after update of view_count, copy_count on public.decks
    for each row
    when (old.view_count is distinct from new.view_count
          or old.copy_count is distinct from new.copy_count)
    execute function analytics.copy_deck_counters();
