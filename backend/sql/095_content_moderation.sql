-- Nothing is made public whose texts hold a blocked phrase: a deck made public with its cards,
-- and a publication, are refused with the message the App shows for its own check, so that a
-- client that skips that check gains nothing. Report details and public names get length caps.

-- The phrases, lower-case words a-z joined by one space. They come from the list the App is
-- built with (assets/moderation/blocked_phrases.txt): the server writes it here at every start.
create table publishing.blocked_phrases (
    phrase text primary key check (phrase ~ '^[a-z]+( [a-z]+)*$')
);

-- Whether the text holds a phrase with one space, one hyphen or nothing between its words, in
-- any letter case, and no letter a-z right before or after it. Only A-Z are lowered, and the
-- boundaries are spelt out (\m and \M count digits and "_" as word characters), so that every
-- other character is a boundary whatever the database's locale.
create function publishing.holds_blocked_phrase(p_text text) returns boolean
    language sql stable security definer
    set search_path = pg_catalog
    as $$
        select coalesce(
            translate(p_text, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')
                ~ ('(^|[^a-z])(' || string_agg(replace(b.phrase, ' ', '[ -]?'), '|')
                   || ')([^a-z]|$)'),
            false)
        from publishing.blocked_phrases b
    $$;

-- A deck's own texts: name, description, subject and tags.
create function publishing.deck_texts_blocked(p_deck public.decks) returns boolean
    language sql stable security definer
    set search_path = pg_catalog
    as $$
        select exists (
            select 1
            from unnest(array[p_deck.name, p_deck.description, p_deck.subject]
                        || coalesce(p_deck.tags, '{}')) as t (text)
            where publishing.holds_blocked_phrase(t.text))
    $$;

-- A card's texts: question, answer, options, table cells, and the labels of its diagrams and
-- attachment rows. Values of an unexpected shape are skipped, never an error.
create function publishing.card_texts(p_card public.cards) returns setof text
    language plpgsql stable security definer
    set search_path = pg_catalog
    as $$
begin
    return next p_card.prompt;
    return next p_card.answer;
    if json_typeof(p_card.options) = 'array' then
        return query select e.value from json_array_elements_text(p_card.options) as e (value);
    end if;
    if json_typeof(p_card.table_data) = 'object'
       and json_typeof(p_card.table_data -> 'cells') = 'object' then
        return query select c.value from json_each_text(p_card.table_data -> 'cells') as c;
    end if;
    if json_typeof(p_card.diagram_data) = 'array' then
        return query
            select case when json_typeof(d.value) = 'object' then d.value ->> 'label' end
            from json_array_elements(p_card.diagram_data) as d;
    end if;
    return query
        select a.label from public.card_attachments a
        where a.card_id = p_card.id and a.deck_id = p_card.deck_id;
end
$$;

create function publishing.card_texts_blocked(p_card public.cards) returns boolean
    language sql stable security definer
    set search_path = pg_catalog
    as $$
        select exists (select 1 from publishing.card_texts(p_card) as t (text)
                       where publishing.holds_blocked_phrase(t.text))
    $$;

-- Making a deck public checks it whole, however the write is sent. Edits of a deck that is
-- public already pass: the App's sync stops at the first refused row, so refusing them would
-- hold back the user's whole library.
create function publishing.refuse_blocked_deck() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog
    as $$
begin
    if not new.is_public or (tg_op = 'UPDATE' and old.is_public) then
        return new;
    end if;
    if publishing.deck_texts_blocked(new) then
        raise exception 'The deck title or description conflicts with the Community Guidelines.'
            using errcode = 'P0001';
    end if;
    if exists (select 1 from public.cards c
               where c.deck_id = new.id and not c.deleted
                 and publishing.card_texts_blocked(c)) then
        raise exception 'One or more cards conflict with the Community Guidelines.'
            using errcode = 'P0001';
    end if;
    return new;
end
$$;

create trigger decks_refuse_blocked_phrases before insert or update of is_public on public.decks
    for each row execute function publishing.refuse_blocked_deck();

-- A publication and its revisions: name, description, file name and search text.
create function publishing.refuse_blocked_publication() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog
    as $$
begin
    if exists (select 1
               from unnest(array[new.title, new.description, new.file_name,
                                 to_jsonb(new) ->> 'search_text']) as t (text)
               where publishing.holds_blocked_phrase(t.text)) then
        raise exception 'This export conflicts with the Community Guidelines.'
            using errcode = 'P0001';
    end if;
    return new;
end
$$;

create trigger public_artifacts_refuse_blocked_phrases
    before insert or update on public.public_artifacts
    for each row execute function publishing.refuse_blocked_publication();
create trigger public_artifact_revisions_refuse_blocked_phrases
    before insert or update on public.public_artifact_revisions
    for each row execute function publishing.refuse_blocked_publication();

revoke execute on function publishing.holds_blocked_phrase(text),
    publishing.deck_texts_blocked(public.decks), publishing.card_texts(public.cards),
    publishing.card_texts_blocked(public.cards) from public;

-- The App keeps report details to 500 characters and public names to 500; a public name may
-- count more code points than the App's 500 letters when they are composed. Rows written
-- before are left as they are.
alter table public.public_deck_reports add constraint public_deck_reports_details_length
    check (details is null or char_length(details) <= 500) not valid;
alter table public.decks add constraint decks_public_name_length
    check (not is_public or char_length(name) <= 500) not valid;
alter table public.public_artifacts add constraint public_artifacts_title_length
    check (char_length(title) <= 4000) not valid;
alter table public.public_artifact_revisions add constraint public_artifact_revisions_title_length
    check (char_length(title) <= 4000) not valid;
