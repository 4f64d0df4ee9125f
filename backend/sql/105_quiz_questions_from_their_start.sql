-- A live quiz's question is read from its start: until then its row holds an empty text and no
-- choices, for players and host alike, and its text and choices wait in quiz.question_texts, as
-- its answer waits in quiz.question_keys. The row's start fills them in, so the change that
-- starts a question brings them to the players, by a read or over realtime, and nothing sent
-- earlier (the rows made at the game's start, or their deletion) carries a later question.
-- The rows stay visible as they were, so players still count the game's questions, and the
-- policies stay as they were. The host reads every question whole through
-- get_game_questions.

create table quiz.question_texts (
    session_id text not null references public.game_sessions (id) on delete cascade,
    question_index integer not null,
    question_text text not null,
    options json,
    primary key (session_id, question_index)
);

create function quiz.hold_question_texts() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog, public
    as $$
begin
    insert into quiz.question_texts (session_id, question_index, question_text, options)
        values (new.session_id, new.question_index, new.question_text, new.options)
        on conflict (session_id, question_index) do update
            set question_text = excluded.question_text, options = excluded.options;
    new.question_text := '';
    new.options := null;
    return new;
end
$$;

create function quiz.release_question_texts() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog, public
    as $$
begin
    select t.question_text, t.options into new.question_text, new.options
      from quiz.question_texts t
     where t.session_id = new.session_id and t.question_index = new.question_index;
    return new;
end
$$;
revoke all on function quiz.hold_question_texts(), quiz.release_question_texts() from public;

create trigger game_questions_hold_texts before insert on public.game_questions
    for each row when (new.started_at is null)
    execute function quiz.hold_question_texts();
create trigger game_questions_release_texts before update of started_at on public.game_questions
    for each row when (old.started_at is null and new.started_at is not null)
    execute function quiz.release_question_texts();

-- Questions of games under way that have not started yet.
insert into quiz.question_texts (session_id, question_index, question_text, options)
    select q.session_id, q.question_index, q.question_text, q.options
    from public.game_questions q join public.game_sessions s on s.id = q.session_id
    where q.started_at is null and q.question_index > s.current_question_index;
update public.game_questions q set question_text = '', options = null
  from public.game_sessions s
 where s.id = q.session_id and q.started_at is null
   and q.question_index > s.current_question_index;

-- The host's questions, each with its text, choices and right answer, in order.
create function public.get_game_questions(p_session_id text)
    returns setof public.game_questions
    language plpgsql stable security definer
    set search_path = pg_catalog, public
    as $$
begin
    if not quiz.is_host(p_session_id) then
        raise exception 'Only the host reads every question.' using errcode = '42501';
    end if;
    return query
    select q.session_id, q.question_index,
           coalesce(t.question_text, q.question_text),
           coalesce(k.answer_text, q.answer_text),
           case when t.session_id is null then q.options else t.options end,
           q.started_at
      from public.game_questions q
      left join quiz.question_texts t using (session_id, question_index)
      left join quiz.question_keys k using (session_id, question_index)
     where q.session_id = p_session_id
     order by q.question_index;
end
$$;
revoke all on function public.get_game_questions(text) from public;
grant execute on function public.get_game_questions(text) to authenticated;
