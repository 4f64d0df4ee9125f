-- The flashcard library: folders, decks, cards, their attachment rows and the user's flags.
-- Ids are the client's own (UUID v4 text), so they are text here rather than uuid.

create table public.folders (
    id text primary key,
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    name text not null default 'Folder',
    subtitle text,
    color_value bigint,
    icon_code_point integer,
    icon_font_family text,
    sort_order integer not null default 0,
    parent_id text,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);
create index folders_user_id_idx on public.folders (user_id);

create table public.decks (
    id text primary key,
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    name text not null default 'Untitled',
    description text,
    color_hex text,
    emoji text,
    icon_asset text,
    folder_id text,
    sort_order integer not null default 0,
    is_public boolean not null default false,
    tags text[] not null default '{}',
    subject text,
    show_in_language_app boolean not null default false,
    origin text not null default 'user',
    lang text,
    view_count integer not null default 0,
    copy_count integer not null default 0,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);
create index decks_user_id_idx on public.decks (user_id);
create index decks_public_idx on public.decks (is_public) where is_public;

-- Card content is json/text, not jsonb: jsonb refuses U+0000, which notes may hold.
create table public.cards (
    id text primary key,
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    deck_id text not null references public.decks (id) on delete cascade,
    prompt text not null default '',
    answer text not null default '',
    options json not null default '[]',
    table_data json,
    diagram_data json,
    srs_next_due timestamptz,
    review_interval integer not null default 0,
    status text not null default 'neutral',
    srs_last_review timestamptz,
    metadata json,
    deleted boolean not null default false,
    audio_url text,
    sort_order integer,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);
create index cards_deck_id_idx on public.cards (deck_id);
create index cards_user_id_idx on public.cards (user_id);

create table public.card_attachments (
    id uuid primary key default gen_random_uuid(),
    deck_id text not null references public.decks (id) on delete cascade,
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    card_id text not null,
    storage_key text not null,
    mime_type text,
    byte_size bigint,
    checksum text,
    side text,
    blur_hash text,
    duration_ms integer,
    created_at timestamptz not null default now(),
    unique (deck_id, card_id, storage_key)
);
create index card_attachments_user_id_idx on public.card_attachments (user_id);

create table public.card_flags (
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    card_id text not null,
    created_at timestamptz not null default now(),
    primary key (user_id, card_id)
);

grant usage on schema public to anon, authenticated, service_role;
grant select, insert, update, delete
    on public.folders, public.decks, public.cards, public.card_attachments, public.card_flags
    to authenticated, service_role;
grant select on public.decks, public.cards to anon;

alter table public.folders enable row level security;
alter table public.decks enable row level security;
alter table public.cards enable row level security;
alter table public.card_attachments enable row level security;
alter table public.card_flags enable row level security;

create policy folders_own on public.folders for all to authenticated
    using (user_id = auth.uid()) with check (user_id = auth.uid());

create policy decks_own on public.decks for all to authenticated
    using (user_id = auth.uid()) with check (user_id = auth.uid());
create policy decks_public_read on public.decks for select to anon, authenticated
    using (is_public);

create policy cards_own on public.cards for all to authenticated
    using (user_id = auth.uid()) with check (user_id = auth.uid());
create policy cards_public_read on public.cards for select to anon, authenticated
    using (exists (select 1 from public.decks d where d.id = cards.deck_id and d.is_public));

create policy card_attachments_own on public.card_attachments for all to authenticated
    using (user_id = auth.uid()) with check (user_id = auth.uid());
create policy card_attachments_public_read on public.card_attachments for select
    to anon, authenticated
    using (exists (select 1 from public.decks d
                   where d.id = card_attachments.deck_id and d.is_public));

create policy card_flags_own on public.card_flags for all to authenticated
    using (user_id = auth.uid()) with check (user_id = auth.uid());
