-- Live quiz sessions: the session row (its key is the join code), its players, its questions
-- and the answers given. Deleting a session, or its host's account, removes all of it.

create table public.game_sessions (
    id text primary key check (id ~ '^[A-Z0-9]{6}$'),
    host_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    deck_id text not null default '',
    status text not null default 'lobby'
        check (status in ('lobby', 'question', 'result', 'leaderboard', 'ended')),
    current_question_index integer not null default -1 check (current_question_index >= -1),
    question_started_at timestamptz,
    timer_seconds integer not null default 45 check (timer_seconds > 0),
    host_plays boolean not null default false,
    correction_mode text not null default 'automatic'
        check (correction_mode in ('automatic', 'manual')),
    created_at timestamptz not null default now()
);
create index game_sessions_host_idx on public.game_sessions (host_id);

create table public.game_players (
    id text primary key default gen_random_uuid()::text,
    session_id text not null references public.game_sessions (id) on delete cascade,
    user_id uuid default auth.uid() references auth.users (id) on delete cascade,
    display_name text not null,
    total_points integer not null default 0,
    joined_at timestamptz not null default now(),
    is_host boolean not null default false,
    -- Lets an answer name its player and session together, so both must agree.
    unique (id, session_id)
);
create index game_players_session_idx on public.game_players (session_id);
create index game_players_user_idx on public.game_players (user_id);
create unique index game_players_one_host_idx on public.game_players (session_id) where is_host;

create table public.game_questions (
    session_id text not null references public.game_sessions (id) on delete cascade,
    question_index integer not null check (question_index >= 0),
    question_text text not null,
    answer_text text not null,
    options json check (options is null or json_typeof(options) in ('array', 'null')),
    primary key (session_id, question_index)
);

create table public.game_answers (
    id text primary key default gen_random_uuid()::text,
    session_id text not null references public.game_sessions (id) on delete cascade,
    player_id text not null,
    question_index integer not null,
    answer_text text not null default '',
    answered_at timestamptz not null default now(),
    points_earned integer not null default 0,
    is_correct boolean not null default false,
    foreign key (player_id, session_id) references public.game_players (id, session_id)
        on delete cascade
);
create index game_answers_session_question_idx
    on public.game_answers (session_id, question_index);
create index game_answers_player_idx on public.game_answers (player_id, session_id);

-- Policies ask who belongs to a session; asked from a policy on game_players itself the
-- question would recurse, so it is answered here with the owner's rights. Outside public, these
-- are no procedures of the REST interface.
create schema quiz;
grant usage on schema quiz to authenticated;

create function quiz.is_host(p_session_id text) returns boolean
    language sql stable security definer
    set search_path = pg_catalog, public
    as $$
        select exists (select 1 from public.game_sessions
                       where id = p_session_id and host_id = auth.uid())
    $$;

create function quiz.is_member(p_session_id text) returns boolean
    language sql stable security definer
    set search_path = pg_catalog, public
    as $$
        select exists (select 1 from public.game_sessions
                       where id = p_session_id and host_id = auth.uid())
            or exists (select 1 from public.game_players
                       where session_id = p_session_id and user_id = auth.uid())
    $$;

create function quiz.is_open(p_session_id text) returns boolean
    language sql stable security definer
    set search_path = pg_catalog, public
    as $$
        select exists (select 1 from public.game_sessions
                       where id = p_session_id and status <> 'ended')
    $$;

create function quiz.owns_player(p_player_id text, p_session_id text) returns boolean
    language sql stable security definer
    set search_path = pg_catalog, public
    as $$
        select exists (select 1 from public.game_players
                       where id = p_player_id and session_id = p_session_id
                         and user_id = auth.uid())
    $$;

revoke all on function quiz.is_host(text), quiz.is_member(text), quiz.is_open(text),
    quiz.owns_player(text, text) from public;
grant execute on function quiz.is_host(text), quiz.is_member(text), quiz.is_open(text),
    quiz.owns_player(text, text) to authenticated;

-- Columns a client may write; ids, owners and server times are not among them.
grant select, insert (id, host_id, deck_id, status, current_question_index, question_started_at,
                      timer_seconds, host_plays, correction_mode),
    update (status, current_question_index, question_started_at, timer_seconds, host_plays,
            correction_mode),
    delete
    on public.game_sessions to authenticated;
grant select, insert (session_id, user_id, display_name, is_host),
    update (display_name, total_points)
    on public.game_players to authenticated;
grant select, insert on public.game_questions to authenticated;
grant select, insert (session_id, player_id, question_index, answer_text, answered_at,
                      points_earned, is_correct),
    update (is_correct, points_earned)
    on public.game_answers to authenticated;
grant all on public.game_sessions, public.game_players, public.game_questions,
    public.game_answers to service_role;

alter table public.game_sessions enable row level security;
alter table public.game_players enable row level security;
alter table public.game_questions enable row level security;
alter table public.game_answers enable row level security;

-- Joining starts from the code alone, so every signed-in user may look a session up.
create policy game_sessions_read on public.game_sessions for select to authenticated
    using (true);
create policy game_sessions_create on public.game_sessions for insert to authenticated
    with check (host_id = auth.uid());
create policy game_sessions_host_update on public.game_sessions for update to authenticated
    using (host_id = auth.uid()) with check (host_id = auth.uid());
create policy game_sessions_host_delete on public.game_sessions for delete to authenticated
    using (host_id = auth.uid());

-- A user's own rows stay visible before he has joined, so joining again under the same name
-- finds his row; other users' rows show only to members.
create policy game_players_read on public.game_players for select to authenticated
    using (user_id = auth.uid() or quiz.is_member(session_id));
create policy game_players_join on public.game_players for insert to authenticated
    with check (user_id = auth.uid() and total_points = 0
                and case when is_host then quiz.is_host(session_id)
                         else quiz.is_open(session_id) end);
-- A player keeps his own total; the host grades everyone's.
create policy game_players_update on public.game_players for update to authenticated
    using (user_id = auth.uid() or quiz.is_host(session_id))
    with check (user_id = auth.uid() or quiz.is_host(session_id));

create policy game_questions_read on public.game_questions for select to authenticated
    using (quiz.is_member(session_id));
create policy game_questions_host_insert on public.game_questions for insert to authenticated
    with check (quiz.is_host(session_id));

create policy game_answers_read on public.game_answers for select to authenticated
    using (quiz.is_member(session_id));
create policy game_answers_own_insert on public.game_answers for insert to authenticated
    with check (quiz.owns_player(player_id, session_id));
-- Grading: the host, or the player himself in the self-graded mode.
create policy game_answers_grade on public.game_answers for update to authenticated
    using (quiz.is_host(session_id) or quiz.owns_player(player_id, session_id))
    with check (quiz.is_host(session_id) or quiz.owns_player(player_id, session_id));
