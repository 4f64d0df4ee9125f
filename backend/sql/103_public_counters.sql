-- A public deck's figures count people, not calls: a view counts once per viewer, deck and day,
-- a copy once per user who added a real copy of the deck to his library, and a review adds at
-- most five minutes of study time.

-- Viewers by day. Signed-in viewers by their id; callers without a user are one viewer
-- together, since anything such a caller sends as his name (a client id, a forwarded address)
-- can be changed at will, and the client's address does not reach the database.
create table publishing.deck_views (
    deck_id text not null references public.decks (id) on delete cascade,
    viewer text not null,
    day date not null,
    primary key (deck_id, viewer, day)
);
-- Earlier days are removed as views come in.
create index deck_views_day_idx on publishing.deck_views (day);

create or replace function public.increment_deck_view(p_deck_id text) returns void
    language plpgsql security definer
    set search_path = pg_catalog
    as $$
declare
    v_day date := (now() at time zone 'UTC')::date;
begin
    if nullif(btrim(p_deck_id), '') is null then
        raise exception 'p_deck_id is required' using errcode = '22023';
    end if;
    if not exists (select 1 from public.decks where id = p_deck_id and is_public) then
        return;
    end if;
    delete from publishing.deck_views where day < v_day;
    insert into publishing.deck_views (deck_id, viewer, day)
        values (p_deck_id, coalesce(auth.uid()::text, 'anonymous'), v_day)
        on conflict do nothing;
    if found then
        update public.decks set view_count = view_count + 1 where id = p_deck_id and is_public;
    end if;
end
$$;

-- Who holds a copy of a public deck: a deck of his own whose origin names it ("public:<id>",
-- as the App writes it when the set is added), made while it was public. One per user, kept
-- when the copy is deleted again, so that copying, deleting and copying once more counts once.
create table publishing.deck_copies (
    source_deck_id text not null references public.decks (id) on delete cascade,
    copier_id uuid not null references auth.users (id) on delete cascade,
    created_at timestamptz not null default now(),
    primary key (source_deck_id, copier_id)
);

-- Copies made before the counter followed them are known, so that they do not count again;
-- the counts they raised stay.
insert into publishing.deck_copies (source_deck_id, copier_id)
    select distinct s.id, c.user_id
    from public.decks c
    join public.decks s on s.id = substr(c.origin, 8)
    where c.origin like 'public:%' and s.user_id <> c.user_id
    on conflict do nothing;

create function publishing.count_deck_copy() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog
    as $$
declare
    v_source text := substr(new.origin, 8);
begin
    insert into publishing.deck_copies (source_deck_id, copier_id)
        select d.id, new.user_id from public.decks d
        where d.id = v_source and d.is_public and d.user_id <> new.user_id
        on conflict do nothing;
    if found then
        update public.decks set copy_count = copy_count + 1 where id = v_source;
    end if;
    return null;
end
$$;
revoke all on function publishing.count_deck_copy() from public;

create trigger decks_count_copy after insert on public.decks
    for each row when (new.origin like 'public:%')
    execute function publishing.count_deck_copy();
create trigger decks_count_copy_update after update of origin on public.decks
    for each row when (new.origin like 'public:%' and new.origin is distinct from old.origin)
    execute function publishing.count_deck_copy();

-- The App still calls it after adding a copy; the copy's row counts, not the call.
create or replace function public.increment_deck_copy(p_deck_id text) returns void
    language plpgsql security invoker
    set search_path = pg_catalog
    as $$
begin
    if nullif(btrim(p_deck_id), '') is null then
        raise exception 'p_deck_id is required' using errcode = '22023';
    end if;
end
$$;

-- A review's time is the time the card was on screen; past five minutes it was left there, so
-- the time counted stops at five minutes. The checks stay those of the call before (times
-- outside 0 .. 3600 are still refused), which moves out of the REST interface.
alter function public.record_card_review(text, text, uuid, integer, boolean)
    rename to record_card_review_uncapped;
alter function public.record_card_review_uncapped(text, text, uuid, integer, boolean)
    set schema analytics;

create function public.record_card_review(p_card_id text, p_deck_id text, p_user_id uuid,
                                          p_duration_sec integer, p_is_correct boolean)
    returns void
    language sql security invoker
    set search_path = pg_catalog
    as $$
        select analytics.record_card_review_uncapped(
            p_card_id, p_deck_id, p_user_id,
            case when p_duration_sec between 0 and 3600 then least(p_duration_sec, 300)
                 else p_duration_sec end,
            p_is_correct)
    $$;
revoke all on function public.record_card_review(text, text, uuid, integer, boolean) from public;
grant execute on function public.record_card_review(text, text, uuid, integer, boolean)
    to authenticated;
