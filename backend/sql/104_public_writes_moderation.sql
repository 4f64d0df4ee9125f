-- What a public deck's readers see is checked on every write, not only when the deck is made
-- public: its name, description, subject and tags, its cards' texts and their attachment
-- labels, with the messages of 095_content_moderation.sql. Private decks may hold anything, as
-- before. A publication's file is checked by the server when its row is written (it reads the
-- file's texts); a file uploaded under a path that a publication names already would pass that
-- check unseen, so it is refused.

-- A card's own texts, without its attachment labels: those are checked when they are written.
create function publishing.card_own_texts(p_card public.cards) returns setof text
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
end
$$;

create or replace function publishing.card_texts(p_card public.cards) returns setof text
    language sql stable security definer
    set search_path = pg_catalog
    as $$
        select t from publishing.card_own_texts(p_card) as t
        union all
        select a.label from public.card_attachments a
        where a.card_id = p_card.id and a.deck_id = p_card.deck_id
    $$;

revoke execute on function publishing.card_own_texts(public.cards) from public;

-- A public deck's own texts, whenever one of them changes.
create function publishing.refuse_blocked_public_deck_edit() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog
    as $$
begin
    if publishing.deck_texts_blocked(new) then
        raise exception 'The deck title or description conflicts with the Community Guidelines.'
            using errcode = 'P0001';
    end if;
    return new;
end
$$;

create trigger decks_refuse_blocked_public_edits
    before update of name, description, subject, tags on public.decks
    for each row
    when (old.is_public and new.is_public
          and (old.name, old.description, old.subject, old.tags)
              is distinct from (new.name, new.description, new.subject, new.tags))
    execute function publishing.refuse_blocked_public_deck_edit();

-- A card written into a public deck (inserted, changed, moved there or brought back) and an
-- attachment label written onto one of its cards. A card's texts go to the phrase check
-- together, on lines of their own (a line break joins no words).
create function publishing.refuse_blocked_public_card_text() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog
    as $$
declare
    texts text;
begin
    if not exists (select 1 from public.decks d where d.id = new.deck_id and d.is_public) then
        return new;
    end if;
    if tg_table_name = 'cards' then
        select string_agg(t, E'\n') into texts from publishing.card_own_texts(new) as t;
    else
        texts := new.label;
    end if;
    if publishing.holds_blocked_phrase(texts) then
        raise exception 'One or more cards conflict with the Community Guidelines.'
            using errcode = 'P0001';
    end if;
    return new;
end
$$;

create trigger cards_refuse_blocked_public_texts before insert on public.cards
    for each row when (not new.deleted)
    execute function publishing.refuse_blocked_public_card_text();
create trigger cards_refuse_blocked_public_edits before update on public.cards
    for each row
    when (not new.deleted
          and (old.deleted or new.deck_id is distinct from old.deck_id
               or new.prompt is distinct from old.prompt or new.answer is distinct from old.answer
               or new.options::text is distinct from old.options::text
               or new.table_data::text is distinct from old.table_data::text
               or new.diagram_data::text is distinct from old.diagram_data::text))
    execute function publishing.refuse_blocked_public_card_text();
create trigger card_attachments_refuse_blocked_public_labels before insert
    on public.card_attachments
    for each row when (new.label is not null)
    execute function publishing.refuse_blocked_public_card_text();
create trigger card_attachments_refuse_blocked_public_label_edits before update
    on public.card_attachments
    for each row
    when (new.label is not null
          and (new.label is distinct from old.label or new.deck_id is distinct from old.deck_id))
    execute function publishing.refuse_blocked_public_card_text();

-- The file comes first, then the rows that name it: the server reads the file's texts when a
-- row names it, so a file arriving under a path a publication names already was never read.
create index public_artifacts_storage_path_idx on public.public_artifacts (storage_path);
create index public_artifact_revisions_storage_path_idx
    on public.public_artifact_revisions (storage_path);

create function publishing.refuse_late_publication_file() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog
    as $$
begin
    if exists (select 1 from public.public_artifacts a where a.storage_path = new.name)
       or exists (select 1 from public.public_artifact_revisions r
                  where r.storage_path = new.name) then
        raise exception 'A publication''s file is uploaded before the publication names it.'
            using errcode = '42501';
    end if;
    return new;
end
$$;

create trigger objects_refuse_late_publication_files before insert on storage.objects
    for each row when (new.bucket_id = 'public-artifacts')
    execute function publishing.refuse_late_publication_file();

revoke all on function publishing.refuse_blocked_public_deck_edit(),
    publishing.refuse_blocked_public_card_text(), publishing.refuse_late_publication_file()
    from public;
