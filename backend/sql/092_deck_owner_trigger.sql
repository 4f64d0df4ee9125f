-- sharing.keep_deck_owner ran twice for every row of an upsert that met an existing row (before
-- the insert and again before the update). Rows keep their deck's owner (the policies let no
-- write leave it otherwise), so an update that moves neither the deck nor the owner has nothing
-- to rewrite and no move to refuse: the update trigger now fires only for those that do. The
-- function reads the deck's owner itself instead of through a second definer call.

create or replace function sharing.keep_deck_owner() returns trigger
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
    select d.user_id into deck_owner_id from public.decks d where d.id = new.deck_id;
    if deck_owner_id is not null and deck_owner_id <> caller
       and sharing.received_mode(new.deck_id) is not distinct from 'collaborate' then
        new.user_id := deck_owner_id;
    end if;
    return new;
end
$$;

drop trigger cards_keep_deck_owner on public.cards;
drop trigger card_attachments_keep_deck_owner on public.card_attachments;
create trigger cards_keep_deck_owner before insert on public.cards
    for each row execute function sharing.keep_deck_owner();
create trigger cards_keep_deck_owner_update before update on public.cards
    for each row when (new.deck_id is distinct from old.deck_id
                       or new.user_id is distinct from old.user_id)
    execute function sharing.keep_deck_owner();
create trigger card_attachments_keep_deck_owner before insert on public.card_attachments
    for each row execute function sharing.keep_deck_owner();
create trigger card_attachments_keep_deck_owner_update before update on public.card_attachments
    for each row when (new.deck_id is distinct from old.deck_id
                       or new.user_id is distinct from old.user_id)
    execute function sharing.keep_deck_owner();
