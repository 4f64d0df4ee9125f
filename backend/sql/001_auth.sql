-- Accounts, sessions and the one-time tokens of sign-in flows.

-- Roles are shared by every database of a server, so an existing server may know them already.
do $$
begin
    if not exists (select 1 from pg_roles where rolname = 'anon') then
        create role anon nologin noinherit;
    end if;
    if not exists (select 1 from pg_roles where rolname = 'authenticated') then
        create role authenticated nologin noinherit;
    end if;
    if not exists (select 1 from pg_roles where rolname = 'service_role') then
        create role service_role nologin noinherit bypassrls;
    end if;
    -- The server switches to these roles per request (set local role), which needs membership.
    execute format('grant anon, authenticated, service_role to %I', current_user);
end
$$;

create schema auth;
grant usage on schema auth to anon, authenticated, service_role;

create table auth.users (
    id uuid primary key default gen_random_uuid(),
    email text not null check (position('@' in email) > 1),
    password_hash text,
    -- json keeps the client's text as sent (key order, U+0000 escapes).
    raw_user_meta_data json not null default '{}',
    raw_app_meta_data json not null default '{}',
    email_confirmed_at timestamptz,
    last_sign_in_at timestamptz,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);
create unique index users_email_key on auth.users (lower(email));

create table auth.sessions (
    id uuid primary key default gen_random_uuid(),
    user_id uuid not null references auth.users (id) on delete cascade,
    sign_in_method text not null,
    created_at timestamptz not null default now()
);
create index sessions_user_id_idx on auth.sessions (user_id);

-- Tokens are kept as SHA-256 digests; the plain token exists only in the client's hands.
create table auth.refresh_tokens (
    id bigint generated always as identity primary key,
    token_hash text not null unique,
    user_id uuid not null references auth.users (id) on delete cascade,
    session_id uuid not null references auth.sessions (id) on delete cascade,
    parent_id bigint references auth.refresh_tokens (id) on delete cascade,
    revoked boolean not null default false,
    revoked_at timestamptz,
    created_at timestamptz not null default now()
);
create unique index refresh_tokens_parent_key on auth.refresh_tokens (parent_id);
create index refresh_tokens_session_idx on auth.refresh_tokens (session_id);

create table auth.recovery_tokens (
    id uuid primary key default gen_random_uuid(),
    token_hash text not null unique,
    user_id uuid not null references auth.users (id) on delete cascade,
    code_challenge text,
    code_challenge_method text check (code_challenge_method in ('s256', 'plain')),
    redirect_to text not null,
    created_at timestamptz not null default now(),
    used_at timestamptz
);

-- A PKCE flow between its redirect with ?code= and the client's exchange of that code.
create table auth.flow_states (
    id uuid primary key default gen_random_uuid(),
    auth_code_hash text not null unique,
    user_id uuid not null references auth.users (id) on delete cascade,
    code_challenge text not null,
    code_challenge_method text not null check (code_challenge_method in ('s256', 'plain')),
    sign_in_method text not null,
    created_at timestamptz not null default now(),
    used_at timestamptz
);

-- The caller of the current transaction, as set by the server from the verified access token.
create function auth.uid() returns uuid
    language sql stable
    as $$ select nullif(current_setting('request.jwt.claim.sub', true), '')::uuid $$;

create function auth.role() returns text
    language sql stable
    as $$ select nullif(current_setting('request.jwt.claim.role', true), '') $$;

grant execute on function auth.uid() to anon, authenticated, service_role;
grant execute on function auth.role() to anon, authenticated, service_role;
