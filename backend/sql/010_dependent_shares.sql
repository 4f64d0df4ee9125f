-- A re-share lives on its maker's right to share the deck. Whatever change to his own share takes
-- that right away ends what he passed on: switching it off or deleting it, but also making it out
-- to somebody else or for another deck, or turning it into a mode that cannot be shared on.

create or replace function sharing.end_dependent_shares() returns trigger
    language plpgsql security definer set search_path = ''
    as $$
declare
    ended boolean;
begin
    if tg_op = 'DELETE' then
        ended := true;
    else
        ended := not new.is_active;
    end if;
    -- The rows accepted through a link end with the link.
    if ended then
        update public.deck_shares s set is_active = false
        where s.is_active and s.link_id = old.id;
    end if;
    -- An after trigger sees the share as changed, so it counts only if it still grants the right.
    if old.receiver_id is not null
       and not exists (select 1 from public.decks d
                       where d.id = old.deck_id and d.user_id = old.receiver_id)
       and not exists (select 1 from public.deck_shares o
                       where o.deck_id = old.deck_id and o.receiver_id = old.receiver_id
                         and o.is_active and o.mode in ('share', 'collaborate')) then
        update public.deck_shares s set is_active = false
        where s.is_active and s.owner_id = old.receiver_id and s.deck_id = old.deck_id;
    end if;
    return null;
end
$$;

drop trigger deck_shares_end_update on public.deck_shares;
create trigger deck_shares_end_update after update on public.deck_shares
    for each row when (old.is_active)
    execute function sharing.end_dependent_shares();
