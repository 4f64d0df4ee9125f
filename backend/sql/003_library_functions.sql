-- Functions the App calls by name. They run as the caller, so row-level security limits them to
-- the caller's own rows like any other statement.

-- Removes one of the caller's decks with everything hanging off it; true when there was one.
create function public.delete_deck_cascade(p_deck_id text) returns boolean
    language plpgsql security invoker
    as $$
declare
    removed integer;
begin
    delete from public.card_flags f
        using public.cards c
        where c.deck_id = p_deck_id and f.card_id = c.id and f.user_id = auth.uid();
    delete from public.card_attachments where deck_id = p_deck_id;
    delete from public.cards where deck_id = p_deck_id;
    delete from public.decks where id = p_deck_id;
    get diagnostics removed = row_count;
    return removed > 0;
end
$$;
