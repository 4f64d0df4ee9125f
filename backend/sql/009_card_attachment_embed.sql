-- The public card preview asks for a label with each attachment; the App keeps none yet.
alter table public.card_attachments add column label text;

-- Reads of cards may embed each card's attachment rows (select=...,card_attachments(...)).
-- Attachment rows name their card without a foreign key, since a push may write them before
-- the card, so this function is the link. It runs as the caller, under the rows' own policies.
create function public.card_attachments(public.cards) returns setof public.card_attachments
    language sql stable security invoker
    as $$
        select a.* from public.card_attachments a
        where a.card_id = $1.id and a.deck_id = $1.deck_id
    $$;

-- Their policy already lets everybody read the attachment rows of public decks; without the
-- grant, signed-out readers of a public deck got an error instead.
grant select on public.card_attachments to anon;
