-- Copying a deck's media: the storage copies an object of a card bucket only when it is the
-- file of an attachment of a live card of the named deck that the caller may read (his own, one
-- shared with him, or a public deck whose owner he has not blocked). A row's storage key alone
-- names any object, so it proves nothing.
create function publishing.may_copy_attachment(p_deck_id text, p_key text) returns boolean
    language sql stable security invoker
    set search_path = pg_catalog
    as $$
        select exists (
            select 1
            from public.card_attachments a
            join public.cards c on c.id = a.card_id and c.deck_id = a.deck_id and not c.deleted
            join public.decks d on d.id = a.deck_id
            where a.deck_id = p_deck_id and a.storage_key = p_key
              and d.user_id not in (select publishing.blocked_by_caller()))
    $$;
revoke execute on function publishing.may_copy_attachment(text, text) from public;
grant execute on function publishing.may_copy_attachment(text, text) to authenticated, service_role;
