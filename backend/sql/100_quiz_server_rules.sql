-- Live quizzes: the server keeps the score. Sessions, joins, phase changes, answers and grades
-- go through the procedures below, which take their times from the server's clock; clients
-- read the tables and change only a session's settings in its lobby and their display name.
--
--  * A session is made with its host's row in one step, under a code drawn here from the
--    server's secure random source; sessions that ended an hour ago, and any without a change
--    for six hours, are removed whenever a session is made.
--  * Sessions are read by their host and players only; joining looks the code up through
--    join_game_session, at most 20 times a minute per user; a user who joins again gets his
--    own row back, whatever name he types.
--  * The right answer of a question waits in quiz.question_keys until its result is shown,
--    and so do the other players' answers and one's own grade.
--  * One answer per player and question: answering again replaces it. Answers are taken only
--    for the open question, until its time plus two seconds have run out.
--  * Points: 100 - round(50 * elapsed / time), elapsed clamped to 0 .. time, counted from the
--    question's start to the moment the answer came in; a grade keeps that speed.
--  * A total is the sum of the player's points of the questions whose results were shown.

-- Every session change that counts as activity for the expiry.
alter table public.game_sessions
    add column last_activity_at timestamptz not null default now();
alter table public.game_sessions drop constraint game_sessions_timer_seconds_check;
alter table public.game_sessions
    add constraint game_sessions_timer_seconds_check check (timer_seconds between 5 and 600);
create index game_sessions_activity_idx on public.game_sessions (last_activity_at);

alter table public.game_players
    add constraint game_players_name_length check (char_length(display_name) between 1 and 30)
    not valid;
-- One player row per user and session besides the host's own.
create unique index game_players_one_per_user_idx on public.game_players (session_id, user_id)
    where not is_host;

-- The server's start of the question; answers are timed from it.
alter table public.game_questions add column started_at timestamptz;
alter table public.game_questions alter column answer_text drop not null;
alter table public.game_questions
    add constraint game_questions_index_bound check (question_index < 1000) not valid;

create table quiz.question_keys (
    session_id text not null,
    question_index integer not null,
    answer_text text not null,
    primary key (session_id, question_index),
    foreign key (session_id, question_index)
        references public.game_questions (session_id, question_index) on delete cascade
);
insert into quiz.question_keys (session_id, question_index, answer_text)
    select session_id, question_index, answer_text from public.game_questions;

-- Earlier rows: one answer per player and question survives, the latest.
delete from public.game_answers a using public.game_answers b
    where a.session_id = b.session_id and a.player_id = b.player_id
      and a.question_index = b.question_index
      and (a.answered_at, a.id) < (b.answered_at, b.id);
alter table public.game_answers
    add constraint game_answers_one_per_question unique (session_id, player_id, question_index);
alter table public.game_answers
    add constraint game_answers_text_length check (char_length(answer_text) <= 500) not valid;
alter table public.game_answers alter column points_earned drop not null;
alter table public.game_answers alter column is_correct drop not null;

-- Writes go through the procedures; a host changes his lobby's settings, a user his name.
revoke insert, update, delete on public.game_sessions from authenticated;
revoke insert, update on public.game_players from authenticated;
revoke insert on public.game_questions from authenticated;
revoke insert, update on public.game_answers from authenticated;
grant update (timer_seconds, host_plays, correction_mode), delete
    on public.game_sessions to authenticated;
grant update (display_name) on public.game_players to authenticated;

drop policy game_sessions_read on public.game_sessions;
drop policy game_sessions_create on public.game_sessions;
drop policy game_players_join on public.game_players;
drop policy game_players_update on public.game_players;
drop policy game_questions_host_insert on public.game_questions;
drop policy game_answers_read on public.game_answers;
drop policy game_answers_own_insert on public.game_answers;
drop policy game_answers_grade on public.game_answers;

create policy game_sessions_read on public.game_sessions for select to authenticated
    using (quiz.is_member(id));
create policy game_players_rename on public.game_players for update to authenticated
    using (user_id = auth.uid()) with check (user_id = auth.uid());

-- Whether the results of that question are out: an earlier question, or the current one once
-- its result is shown.
create function quiz.is_revealed(p_session_id text, p_question_index integer) returns boolean
    language sql stable security definer
    set search_path = pg_catalog, public
    as $$
        select exists (select 1 from public.game_sessions
                       where id = p_session_id
                         and (p_question_index < current_question_index
                              or (p_question_index = current_question_index
                                  and status in ('result', 'leaderboard', 'ended'))))
    $$;
revoke all on function quiz.is_revealed(text, integer) from public;
grant execute on function quiz.is_revealed(text, integer) to authenticated;

update public.game_questions set answer_text = null
 where not quiz.is_revealed(session_id, question_index);

-- The host sees answers as they come in; a player, his own and the others' once shown.
create policy game_answers_read on public.game_answers for select to authenticated
    using (quiz.is_host(session_id)
           or (quiz.is_member(session_id) and quiz.is_revealed(session_id, question_index)));

-- Settings change only in the lobby: the timer of a running question decides its points.
create function quiz.guard_session_update() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
    as $$
begin
    if current_user = 'authenticated' then
        if new.timer_seconds is distinct from old.timer_seconds and old.status <> 'lobby' then
            raise exception 'The timer can only change in the lobby.' using errcode = 'P0001';
        end if;
        new.last_activity_at := now();
    end if;
    return new;
end
$$;
create trigger game_sessions_guard before update on public.game_sessions
    for each row execute function quiz.guard_session_update();

-- Points for an answer `elapsed_ms` after the start of a question of `timer_seconds`.
create function quiz.speed_points(elapsed_ms bigint, timer_seconds integer) returns integer
    language sql immutable
    set search_path = pg_catalog
    as $$
        select 100 - round(50 * least(1.0, greatest(0.0,
                   elapsed_ms::numeric / (timer_seconds::numeric * 1000))))::integer
    $$;

create function quiz.elapsed_ms(p_from timestamptz, p_to timestamptz) returns bigint
    language sql immutable
    set search_path = pg_catalog
    as $$ select trunc(extract(epoch from (p_to - p_from)) * 1000)::bigint $$;

-- Dart-like trim (blanks, tabs, line breaks) and letter case aside.
create function quiz.same_answer(a text, b text) returns boolean
    language sql immutable
    set search_path = pg_catalog
    as $$
        select lower(btrim(a, E' \t\n\r\f\v')) = lower(btrim(b, E' \t\n\r\f\v'))
    $$;

-- Rewrites the totals of one player (or all players of the session) from their points of
-- questions whose results are out. Rows whose total stays are not written: each write goes to
-- every member's channel.
create function quiz.refresh_totals(p_session_id text, p_player_id text) returns void
    language sql security definer
    set search_path = pg_catalog, public
    as $$
        with totals as (
            select p.id,
                   least(99999, coalesce(sum(coalesce(a.points_earned, 0))
                       filter (where quiz.is_revealed(a.session_id, a.question_index)), 0))::integer
                       as total
              from public.game_players p
              left join public.game_answers a
                on a.player_id = p.id and a.session_id = p.session_id
             where p.session_id = p_session_id and (p_player_id is null or p.id = p_player_id)
             group by p.id)
        update public.game_players p set total_points = t.total
          from totals t
         where p.id = t.id and p.total_points <> t.total
    $$;

create function quiz.expire_sessions() returns void
    language sql security definer
    set search_path = pg_catalog, public
    as $$
        delete from public.game_sessions
         where last_activity_at < now() - interval '6 hours'
            or (status = 'ended' and last_activity_at < now() - interval '1 hour')
    $$;

create function quiz.new_code() returns text
    language plpgsql volatile
    set search_path = pg_catalog, public
    as $$
declare
    alphabet constant text := 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
    bytes bytea := uuid_send(gen_random_uuid()); -- bytes 0..5 are all random
    code text := '';
begin
    for i in 0..5 loop
        code := code || substr(alphabet, get_byte(bytes, i) % 32 + 1, 1);
    end loop;
    return code;
end
$$;

create function public.create_game_session(p_deck_id text, p_timer_seconds integer,
                                           p_host_plays boolean, p_correction_mode text,
                                           p_display_name text)
    returns public.game_sessions
    language plpgsql security definer
    set search_path = pg_catalog, public
    as $$
declare
    me uuid := auth.uid();
    made public.game_sessions;
    name text := left(nullif(btrim(coalesce(p_display_name, '')), ''), 30);
begin
    if me is null then
        raise exception 'Sign in to host a game.' using errcode = '42501';
    end if;
    if p_timer_seconds is null or p_timer_seconds < 5 or p_timer_seconds > 600 then
        raise exception 'The time per question must lie between 5 and 600 seconds.'
            using errcode = 'P0001';
    end if;
    if char_length(coalesce(p_deck_id, '')) > 200 then
        raise exception 'The set id is too long.' using errcode = 'P0001';
    end if;
    perform quiz.expire_sessions();
    for attempt in 1..8 loop
        begin
            insert into public.game_sessions (id, host_id, deck_id, timer_seconds, host_plays,
                                              correction_mode)
            values (quiz.new_code(), me, coalesce(p_deck_id, ''), p_timer_seconds,
                    coalesce(p_host_plays, false),
                    case when p_correction_mode = 'manual' then 'manual' else 'automatic' end)
            returning * into made;
            exit;
        exception when unique_violation then
            if attempt = 8 then
                raise;
            end if;
        end;
    end loop;
    insert into public.game_players (session_id, user_id, display_name, is_host)
    values (made.id, me, coalesce(name, 'Host'), true);
    return made;
end
$$;

-- {"player": row}, or {"error": "not_found" | "ended" | "rate_limited" | "hosting" | "full"}.
create table quiz.join_attempts (
    user_id uuid not null references auth.users (id) on delete cascade,
    attempted_at timestamptz not null default now()
);
create index join_attempts_user_idx on quiz.join_attempts (user_id, attempted_at);

create function public.join_game_session(p_code text, p_display_name text) returns json
    language plpgsql security definer
    set search_path = pg_catalog, public
    as $$
declare
    me uuid := auth.uid();
    code text := upper(btrim(coalesce(p_code, '')));
    name text := btrim(coalesce(p_display_name, ''));
    found_session public.game_sessions;
    mine public.game_players;
begin
    if me is null then
        raise exception 'Sign in to join a game.' using errcode = '42501';
    end if;
    if name = '' or char_length(name) > 30 then
        raise exception 'A display name has 1 to 30 characters.' using errcode = 'P0001';
    end if;
    delete from quiz.join_attempts where user_id = me and attempted_at < now() - interval '1 minute';
    if (select count(*) from quiz.join_attempts where user_id = me) >= 20 then
        return json_build_object('error', 'rate_limited');
    end if;
    insert into quiz.join_attempts (user_id) values (me);

    select * into found_session from public.game_sessions where id = code;
    if not found then
        return json_build_object('error', 'not_found');
    end if;
    if found_session.status = 'ended' then
        return json_build_object('error', 'ended');
    end if;
    if found_session.host_id = me then
        return json_build_object('error', 'hosting');
    end if;
    select * into mine from public.game_players
     where session_id = code and user_id = me and not is_host;
    if found then
        update public.game_players set display_name = name where id = mine.id
        returning * into mine;
    else
        if (select count(*) from public.game_players where session_id = code) >= 500 then
            return json_build_object('error', 'full');
        end if;
        insert into public.game_players (session_id, user_id, display_name, is_host)
        values (code, me, name, false)
        on conflict (session_id, user_id) where not is_host
            do update set display_name = excluded.display_name
        returning * into mine;
    end if;
    return json_build_object('player', row_to_json(mine));
end
$$;

-- The host's start: the questions (`[{question_text, answer_text, options}]`, at most 500),
-- then question 0.
create function public.start_game(p_session_id text, p_questions json) returns void
    language plpgsql security definer
    set search_path = pg_catalog, public
    as $$
declare
    q json;
    i integer := 0;
begin
    if not quiz.is_host(p_session_id) then
        raise exception 'Only the host starts the game.' using errcode = '42501';
    end if;
    if not exists (select 1 from public.game_sessions where id = p_session_id and status = 'lobby')
    then
        raise exception 'The game has started already.' using errcode = 'P0001';
    end if;
    if json_typeof(p_questions) is distinct from 'array' or json_array_length(p_questions) > 500
    then
        raise exception 'The questions are a list of at most 500.' using errcode = 'P0001';
    end if;
    for q in select * from json_array_elements(p_questions) loop
        if json_typeof(q->'question_text') <> 'string' or json_typeof(q->'answer_text') <> 'string'
           or char_length(q->>'question_text') > 5000 or char_length(q->>'answer_text') > 5000
           or coalesce(json_typeof(q->'options'), 'null') not in ('null', 'array')
           or (json_typeof(q->'options') = 'array' and (json_array_length(q->'options') > 20
               or exists (select 1 from json_array_elements(q->'options') o
                          where json_typeof(o) <> 'string' or char_length(o #>> '{}') > 500)))
        then
            raise exception 'Question % is not a question text, an answer and up to 20 choices.',
                i using errcode = 'P0001';
        end if;
        insert into public.game_questions (session_id, question_index, question_text, options)
        values (p_session_id, i, q->>'question_text',
                case when json_typeof(q->'options') = 'array' then q->'options' end);
        insert into quiz.question_keys (session_id, question_index, answer_text)
        values (p_session_id, i, q->>'answer_text');
        i := i + 1;
    end loop;
    perform public.set_game_phase(p_session_id, 'question', 0);
end
$$;

-- The host moves the game: 'question' with the next index (the question starts now),
-- 'result' (the question closes and its answers are out), 'leaderboard' or 'ended'.
create function public.set_game_phase(p_session_id text, p_status text,
                                      p_question_index integer default null) returns void
    language plpgsql security definer
    set search_path = pg_catalog, public
    as $$
declare
    s public.game_sessions;
    questions integer;
begin
    select * into s from public.game_sessions where id = p_session_id for update;
    if not found or s.host_id is distinct from auth.uid() then
        raise exception 'Only the host moves the game.' using errcode = '42501';
    end if;
    if s.status = 'ended' then
        raise exception 'The game has ended.' using errcode = 'P0001';
    end if;
    case p_status
    when 'question' then
        select count(*) into questions from public.game_questions where session_id = p_session_id;
        if p_question_index is distinct from s.current_question_index + 1
           or (p_question_index >= questions and not (questions = 0 and p_question_index = 0))
           or s.status = 'question' then
            raise exception 'Question % cannot start now.', p_question_index
                using errcode = 'P0001';
        end if;
        update public.game_questions set started_at = now()
         where session_id = p_session_id and question_index = p_question_index;
        update public.game_sessions
           set status = 'question', current_question_index = p_question_index,
               question_started_at = now(), last_activity_at = now()
         where id = p_session_id;
    when 'result' then
        if s.status <> 'question' then
            raise exception 'Results follow a question.' using errcode = 'P0001';
        end if;
        update public.game_sessions set status = 'result', last_activity_at = now()
         where id = p_session_id;
        update public.game_questions g set answer_text = k.answer_text
          from quiz.question_keys k
         where g.session_id = p_session_id and g.question_index = s.current_question_index
           and k.session_id = g.session_id and k.question_index = g.question_index;
        perform quiz.refresh_totals(p_session_id, null);
    when 'leaderboard' then
        if s.status not in ('result', 'leaderboard') then
            raise exception 'The leaderboard follows the results.' using errcode = 'P0001';
        end if;
        update public.game_sessions set status = 'leaderboard', last_activity_at = now()
         where id = p_session_id;
    when 'ended' then
        update public.game_sessions set status = 'ended', last_activity_at = now()
         where id = p_session_id;
        update public.game_questions g set answer_text = k.answer_text
          from quiz.question_keys k
         where g.session_id = p_session_id and g.answer_text is null
           and g.question_index <= s.current_question_index
           and k.session_id = g.session_id and k.question_index = g.question_index;
        perform quiz.refresh_totals(p_session_id, null);
    else
        raise exception 'Unknown phase: %', p_status using errcode = 'P0001';
    end case;
end
$$;

-- A player's answer to the open question (the host's too when he plays). Answering again
-- replaces the earlier answer. Answers the row, its grade hidden until the result is shown.
create function public.submit_game_answer(p_session_id text, p_question_index integer,
                                          p_answer_text text) returns public.game_answers
    language plpgsql security definer
    set search_path = pg_catalog, public
    as $$
declare
    s public.game_sessions;
    me public.game_players;
    right_answer text;
    started timestamptz;
    arrived timestamptz := now();
    correct boolean;
    points integer;
    stored public.game_answers;
begin
    select * into s from public.game_sessions where id = p_session_id;
    select * into me from public.game_players
     where session_id = p_session_id and user_id = auth.uid()
     order by is_host limit 1;
    if s.id is null or me.id is null or (me.is_host and not s.host_plays) then
        raise exception 'Only the players of this game answer.' using errcode = '42501';
    end if;
    if char_length(coalesce(p_answer_text, '')) > 500 then
        raise exception 'An answer has at most 500 characters.' using errcode = 'P0001';
    end if;
    select q.started_at, k.answer_text into started, right_answer
      from public.game_questions q
      join quiz.question_keys k using (session_id, question_index)
     where q.session_id = p_session_id and q.question_index = p_question_index;
    if s.status <> 'question' or s.current_question_index is distinct from p_question_index
       or started is null or arrived > started + make_interval(secs => s.timer_seconds + 2) then
        raise exception 'This question is closed.' using errcode = 'P0001';
    end if;
    correct := quiz.same_answer(coalesce(p_answer_text, ''), right_answer);
    points := case when correct and coalesce(p_answer_text, '') <> ''
                   then quiz.speed_points(quiz.elapsed_ms(started, arrived), s.timer_seconds)
                   else 0 end;
    insert into public.game_answers (session_id, player_id, question_index, answer_text,
                                     answered_at, points_earned, is_correct)
    values (p_session_id, me.id, p_question_index, coalesce(p_answer_text, ''), arrived, points,
            correct)
    on conflict (session_id, player_id, question_index) do update
        set answer_text = excluded.answer_text, answered_at = excluded.answered_at,
            points_earned = excluded.points_earned, is_correct = excluded.is_correct
    returning * into stored;
    stored.points_earned := null;
    stored.is_correct := null;
    return stored;
end
$$;

-- The host marks any answer; in manual correction a player marks his own answer to a
-- free-text question once its result is shown. Points keep the answer's speed.
create function public.grade_game_answer(p_answer_id text, p_correct boolean)
    returns public.game_answers
    language plpgsql security definer
    set search_path = pg_catalog, public
    as $$
declare
    a public.game_answers;
    s public.game_sessions;
    q public.game_questions;
    own boolean;
begin
    select * into a from public.game_answers where id = p_answer_id;
    if a.id is null then
        raise exception 'No such answer.' using errcode = '42501';
    end if;
    select * into s from public.game_sessions where id = a.session_id;
    select * into q from public.game_questions
     where session_id = a.session_id and question_index = a.question_index;
    own := exists (select 1 from public.game_players
                    where id = a.player_id and session_id = a.session_id
                      and user_id = auth.uid());
    if s.host_id is distinct from auth.uid() then
        if not own or s.correction_mode <> 'manual' or q.options is not null
           or s.status <> 'result' or s.current_question_index <> a.question_index then
            raise exception 'Only the host grades this answer.' using errcode = '42501';
        end if;
    end if;
    if not quiz.is_revealed(a.session_id, a.question_index) and s.status <> 'question' then
        raise exception 'This answer cannot be graded now.' using errcode = 'P0001';
    end if;
    -- One grade of a player at a time, so his total follows every one.
    perform 1 from public.game_players where id = a.player_id for update;
    update public.game_answers
       set is_correct = coalesce(p_correct, false),
           points_earned = case when coalesce(p_correct, false)
               then quiz.speed_points(quiz.elapsed_ms(q.started_at, a.answered_at), s.timer_seconds)
               else 0 end
     where id = a.id
    returning * into a;
    perform quiz.refresh_totals(a.session_id, a.player_id);
    return a;
end
$$;

revoke all on function public.create_game_session(text, integer, boolean, text, text),
    public.join_game_session(text, text), public.start_game(text, json),
    public.set_game_phase(text, text, integer), public.submit_game_answer(text, integer, text),
    public.grade_game_answer(text, boolean) from public;
grant execute on function public.create_game_session(text, integer, boolean, text, text),
    public.join_game_session(text, text), public.start_game(text, json),
    public.set_game_phase(text, text, integer), public.submit_game_answer(text, integer, text),
    public.grade_game_answer(text, boolean) to authenticated;
revoke all on function quiz.refresh_totals(text, text), quiz.expire_sessions(),
    quiz.new_code() from public;

-- Followed anew, so that the server reads the columns added here.
select realtime.track('public.game_sessions');
select realtime.track('public.game_players');
select realtime.track('public.game_questions');
select realtime.track('public.game_answers');
