-- Stored objects: the bytes live in files under the data directory, their metadata here.
-- Only the server touches this table, so no role gets grants on it.

create schema if not exists storage;

create table storage.objects (
    id uuid primary key default gen_random_uuid(),
    bucket_id text not null,
    name text not null,
    owner uuid references auth.users (id) on delete set null,
    content_type text not null default 'application/octet-stream',
    cache_max_age integer not null default 3600,
    size bigint not null default 0,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    unique (bucket_id, name)
);
