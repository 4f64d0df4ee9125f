-- Links mailed to prove an address before it may receive shares in place of the login address.
create table auth.sharing_email_tokens (
    id uuid primary key default gen_random_uuid(),
    token_hash text not null unique,
    user_id uuid not null references auth.users (id) on delete cascade,
    email text not null,
    created_at timestamptz not null default now(),
    used_at timestamptz
);
