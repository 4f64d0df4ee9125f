-- Sharing decks with other users: the share rows, the procedures around invitation links, and
-- what an active share lets its receiver read and write.
--
-- A share whose receiver_id is empty is an invitation link. It stays as it is when opened:
-- each user who accepts it gets a share row of his own (link_id names the link), so a later
-- receiver never takes the deck away from an earlier one, and each can be revoked alone.

create schema if not exists sharing;
grant usage on schema sharing to authenticated, service_role;

create table public.deck_shares (
    id text primary key default gen_random_uuid()::text,
    deck_id text not null references public.decks (id) on delete cascade,
    owner_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    receiver_id uuid references auth.users (id) on delete cascade,
    mode text not null check (mode in ('view', 'share', 'collaborate', 'test')),
    receiver_can_edit boolean not null default false,
    receiver_changes_sync boolean not null default false,
    receiver_can_copy boolean not null default true,
    receiver_can_reshare boolean not null default false,
    test_show_answers boolean not null default false,
    is_active boolean not null default true,
    token text not null unique,
    link_id text references public.deck_shares (id) on delete cascade,
    accepted_at timestamptz,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);
create index deck_shares_deck_id_idx on public.deck_shares (deck_id);
create index deck_shares_owner_id_idx on public.deck_shares (owner_id);
create index deck_shares_receiver_id_idx on public.deck_shares (receiver_id);
create unique index deck_shares_link_receiver_key on public.deck_shares (link_id, receiver_id)
    where link_id is not null;

-- Recent address lookups per caller, for the rate limit of get_user_id_by_email.
create table sharing.email_lookups (
    user_id uuid not null references auth.users (id) on delete cascade,
    looked_up_at timestamptz not null default now()
);
create index email_lookups_user_idx on sharing.email_lookups (user_id, looked_up_at);

-- The access helpers below run as their owner: policies on decks and deck_shares refer to each
-- other, and reading through row-level security here would recurse.

-- The caller's strongest live share of a deck: 'collaborate' before the read-only modes.
create function sharing.received_mode(p_deck_id text) returns text
    language sql stable security definer set search_path = ''
    as $$
        select s.mode from public.deck_shares s
        where s.deck_id = p_deck_id and s.receiver_id = auth.uid() and s.is_active
        order by (s.mode = 'collaborate') desc
        limit 1
    $$;

create function sharing.owns_deck(p_deck_id text) returns boolean
    language sql stable security definer set search_path = ''
    as $$
        select exists (select 1 from public.decks d
                       where d.id = p_deck_id and d.user_id = auth.uid())
    $$;

create function sharing.deck_owner(p_deck_id text) returns uuid
    language sql stable security definer set search_path = ''
    as $$ select d.user_id from public.decks d where d.id = p_deck_id $$;

-- Card and attachment writes, and uploads under the deck's storage keys.
create function sharing.may_write_deck(p_deck_id text) returns boolean
    language sql stable security definer set search_path = ''
    as $$
        select sharing.owns_deck(p_deck_id)
            or sharing.received_mode(p_deck_id) is not distinct from 'collaborate'
    $$;

-- The owner shares in any mode. A receiver in "share" or "collaborate" mode may pass on what he
-- has himself, read access; only the owner lets others write.
create function sharing.may_share_deck(p_deck_id text, p_mode text) returns boolean
    language sql stable security definer set search_path = ''
    as $$
        select sharing.owns_deck(p_deck_id)
            or (p_mode is distinct from 'collaborate'
                and exists (select 1 from public.deck_shares s
                            where s.deck_id = p_deck_id and s.receiver_id = auth.uid()
                              and s.is_active and s.mode in ('share', 'collaborate')))
    $$;

-- Rows made by an acceptance point to their link; nobody may point a row at another's link.
create function sharing.is_own_link(p_link_id text, p_deck_id text) returns boolean
    language sql stable security definer set search_path = ''
    as $$
        select exists (select 1 from public.deck_shares s
                       where s.id = p_link_id and s.deck_id = p_deck_id
                         and s.owner_id = auth.uid() and s.receiver_id is null)
    $$;

revoke all on all functions in schema sharing from public;
grant execute on all functions in schema sharing to authenticated, service_role;

-- Tokens are always the server's: a chosen token could be guessed, and one kept across an
-- update would let a row be re-pointed under a link that was already handed out.
create function sharing.fill_share_row() returns trigger
    language plpgsql set search_path = ''
    as $$
begin
    if tg_op = 'INSERT' then
        new.token := replace(gen_random_uuid()::text, '-', '')
                     || replace(gen_random_uuid()::text, '-', '');
    else
        new.token := old.token;
        new.updated_at := now();
    end if;
    return new;
end
$$;
create trigger deck_shares_fill before insert or update on public.deck_shares
    for each row execute function sharing.fill_share_row();

-- A share that ends takes with it the rows made through it (for a link) and the receiver's own
-- re-shares of the deck, unless he still has the deck another way.
create function sharing.end_dependent_shares() returns trigger
    language plpgsql security definer set search_path = ''
    as $$
begin
    update public.deck_shares s set is_active = false
    where s.is_active
      and (s.link_id = old.id
           or (old.receiver_id is not null and s.owner_id = old.receiver_id
               and s.deck_id = old.deck_id
               and not exists (select 1 from public.decks d
                               where d.id = old.deck_id and d.user_id = old.receiver_id)
               and not exists (select 1 from public.deck_shares o
                               where o.deck_id = old.deck_id and o.receiver_id = old.receiver_id
                                 and o.is_active and o.id <> old.id
                                 and o.mode in ('share', 'collaborate'))));
    return null;
end
$$;
create trigger deck_shares_end_update after update of is_active on public.deck_shares
    for each row when (old.is_active and not new.is_active)
    execute function sharing.end_dependent_shares();
create trigger deck_shares_end_delete after delete on public.deck_shares
    for each row when (old.is_active)
    execute function sharing.end_dependent_shares();

-- A collaborator writes rows in the owner's name, so that they stay the owner's rows (his
-- library load and his own-data channel pick them by user_id). Moving a row out of a deck is
-- the row owner's alone.
create function sharing.keep_deck_owner() returns trigger
    language plpgsql security definer set search_path = ''
    as $$
declare
    caller uuid := auth.uid();
    deck_owner_id uuid;
begin
    if caller is null then
        return new;
    end if;
    if tg_op = 'UPDATE' and new.deck_id is distinct from old.deck_id
       and old.user_id is distinct from caller then
        raise exception 'Only the owner moves a card to another deck' using errcode = '42501';
    end if;
    deck_owner_id := sharing.deck_owner(new.deck_id);
    if deck_owner_id is not null and deck_owner_id <> caller
       and sharing.received_mode(new.deck_id) is not distinct from 'collaborate' then
        new.user_id := deck_owner_id;
    end if;
    return new;
end
$$;
create trigger cards_keep_deck_owner before insert or update on public.cards
    for each row execute function sharing.keep_deck_owner();
create trigger card_attachments_keep_deck_owner before insert or update on public.card_attachments
    for each row execute function sharing.keep_deck_owner();

grant select, insert, update, delete on public.deck_shares to authenticated, service_role;
alter table public.deck_shares enable row level security;

create policy deck_shares_owner on public.deck_shares for all to authenticated
    using (owner_id = auth.uid())
    with check (owner_id = auth.uid() and sharing.may_share_deck(deck_id, mode)
                and (link_id is null or sharing.is_own_link(link_id, deck_id)));
create policy deck_shares_receiver_read on public.deck_shares for select to authenticated
    using (receiver_id = auth.uid());

-- Own cards and attachment rows belong in own decks: without the deck check anybody could add
-- rows in his own name to a deck he does not own, shared or not.
drop policy cards_own on public.cards;
create policy cards_own on public.cards for all to authenticated
    using (user_id = auth.uid())
    with check (user_id = auth.uid() and sharing.owns_deck(deck_id));
drop policy card_attachments_own on public.card_attachments;
create policy card_attachments_own on public.card_attachments for all to authenticated
    using (user_id = auth.uid())
    with check (user_id = auth.uid() and sharing.owns_deck(deck_id));

create policy decks_shared_read on public.decks for select to authenticated
    using (sharing.received_mode(id) is not null);

create policy cards_shared_read on public.cards for select to authenticated
    using (sharing.received_mode(deck_id) is not null);
create policy cards_collaborate_insert on public.cards for insert to authenticated
    with check (sharing.received_mode(deck_id) = 'collaborate'
                and user_id = sharing.deck_owner(deck_id));
create policy cards_collaborate_update on public.cards for update to authenticated
    using (sharing.received_mode(deck_id) = 'collaborate')
    with check (sharing.received_mode(deck_id) = 'collaborate'
                and user_id = sharing.deck_owner(deck_id));

create policy card_attachments_shared_read on public.card_attachments for select
    to authenticated
    using (sharing.received_mode(deck_id) is not null);
create policy card_attachments_collaborate_insert on public.card_attachments for insert
    to authenticated
    with check (sharing.received_mode(deck_id) = 'collaborate'
                and user_id = sharing.deck_owner(deck_id));
create policy card_attachments_collaborate_update on public.card_attachments for update
    to authenticated
    using (sharing.received_mode(deck_id) = 'collaborate')
    with check (sharing.received_mode(deck_id) = 'collaborate'
                and user_id = sharing.deck_owner(deck_id));
-- The collaborative push replaces a card's attachment rows: it deletes them before inserting.
create policy card_attachments_collaborate_delete on public.card_attachments for delete
    to authenticated
    using (sharing.received_mode(deck_id) = 'collaborate');

-- What a link's token tells whoever holds it.
create type sharing.token_share as (
    id text,
    deck_id text,
    mode text,
    is_active boolean,
    created_at timestamptz
);

create type sharing.share_receiver as (
    share_id text,
    mode text,
    receiver_id uuid,
    receiver_email text,
    accepted_at timestamptz
);

create function public.get_deck_share_by_token(p_token text) returns setof sharing.token_share
    language sql stable security definer set search_path = ''
    as $$
        select s.id, s.deck_id, s.mode, s.is_active, s.created_at
        from public.deck_shares s
        where s.token = p_token and auth.uid() is not null
    $$;

-- The caller's share id, or null when the token is unknown or no longer active, or names a
-- share made out to somebody else.
create function public.accept_deck_share(p_token text) returns text
    language plpgsql volatile security definer set search_path = ''
    as $$
declare
    caller uuid := auth.uid();
    invite public.deck_shares;
    mine public.deck_shares;
    claimed text;
begin
    if caller is null or p_token is null then
        return null;
    end if;
    -- Locked, so that a revocation cannot slip in between the check and the new row.
    select * into invite from public.deck_shares s where s.token = p_token for share;
    if not found or not invite.is_active then
        return null;
    end if;
    if invite.receiver_id is not null then
        if invite.receiver_id <> caller then
            return null;
        end if;
        update public.deck_shares set accepted_at = coalesce(accepted_at, now())
            where id = invite.id;
        return invite.id;
    end if;
    -- The link's maker and the deck's owner have the deck already.
    if invite.owner_id = caller or sharing.deck_owner(invite.deck_id) = caller then
        return invite.id;
    end if;
    select * into mine from public.deck_shares s
        where s.link_id = invite.id and s.receiver_id = caller;
    if found then
        -- A receiver whom the owner revoked does not get back in through the same link.
        return case when mine.is_active then mine.id end;
    end if;
    insert into public.deck_shares (deck_id, owner_id, receiver_id, mode, receiver_can_edit,
                                    receiver_changes_sync, receiver_can_copy,
                                    receiver_can_reshare, test_show_answers, is_active, link_id,
                                    accepted_at)
        values (invite.deck_id, invite.owner_id, caller, invite.mode, invite.receiver_can_edit,
                invite.receiver_changes_sync, invite.receiver_can_copy, invite.receiver_can_reshare,
                invite.test_show_answers, true, invite.id, now())
        on conflict (link_id, receiver_id) where link_id is not null do nothing
        returning id into claimed;
    if claimed is null then
        -- The same user accepted the same link at the same moment in another request.
        select s.id into claimed from public.deck_shares s
            where s.link_id = invite.id and s.receiver_id = caller and s.is_active;
    end if;
    return claimed;
end
$$;

create function public.get_deck_share_receivers(p_deck_id text, p_owner_id uuid)
    returns setof sharing.share_receiver
    language plpgsql stable security definer set search_path = ''
    as $$
begin
    if p_owner_id is distinct from auth.uid() then
        raise exception 'Only the owner lists the receivers of his shares'
            using errcode = '42501';
    end if;
    return query
        select s.id, s.mode, s.receiver_id, u.email, s.accepted_at
        from public.deck_shares s
        left join auth.users u on u.id = s.receiver_id
        where s.deck_id = p_deck_id and s.owner_id = p_owner_id and s.is_active
        order by s.created_at, s.id;
end
$$;

-- True when an active share of the caller ended.
create function public.revoke_deck_share(p_share_id text, p_owner_id uuid) returns boolean
    language plpgsql volatile security definer set search_path = ''
    as $$
declare
    ended integer;
begin
    if p_owner_id is distinct from auth.uid() then
        raise exception 'Only the owner revokes his shares' using errcode = '42501';
    end if;
    update public.deck_shares set is_active = false
        where id = p_share_id and owner_id = p_owner_id and is_active;
    get diagnostics ended = row_count;
    return ended > 0;
end
$$;

-- The account id for an address, or null when there is none. Signed-in callers only, and at
-- most 20 lookups per caller in any 10 minutes, so that addresses cannot be mapped in bulk; a
-- refused call is an error, never a null that would read as "not found".
create function public.get_user_id_by_email(p_email text) returns uuid
    language plpgsql volatile security definer set search_path = ''
    as $$
declare
    caller uuid := auth.uid();
    recent integer;
    found_id uuid;
begin
    if caller is null then
        raise exception 'Sign in to look up users' using errcode = '42501';
    end if;
    -- One caller's parallel lookups queue here, so they cannot overrun the limit together.
    perform pg_advisory_xact_lock(hashtext('get_user_id_by_email'), hashtext(caller::text));
    delete from sharing.email_lookups
        where user_id = caller and looked_up_at <= now() - interval '10 minutes';
    select count(*) into recent from sharing.email_lookups where user_id = caller;
    if recent >= 20 then
        raise exception 'Too many user lookups; try again in a few minutes'
            using errcode = '54000';
    end if;
    insert into sharing.email_lookups (user_id) values (caller);
    select u.id into found_id from auth.users u where lower(u.email) = lower(btrim(p_email));
    return found_id;
end
$$;

revoke all on function public.get_deck_share_by_token(text) from public;
revoke all on function public.accept_deck_share(text) from public;
revoke all on function public.get_deck_share_receivers(text, uuid) from public;
revoke all on function public.revoke_deck_share(text, uuid) from public;
revoke all on function public.get_user_id_by_email(text) from public;
grant execute on function public.get_deck_share_by_token(text) to authenticated, service_role;
grant execute on function public.accept_deck_share(text) to authenticated, service_role;
grant execute on function public.get_deck_share_receivers(text, uuid)
    to authenticated, service_role;
grant execute on function public.revoke_deck_share(text, uuid) to authenticated, service_role;
grant execute on function public.get_user_id_by_email(text) to authenticated, service_role;
