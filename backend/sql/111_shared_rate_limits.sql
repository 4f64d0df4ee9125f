-- Rate limits live in the database, so that several servers over one database share them:
-- password sign-in failures per account and per client address, recovery and sharing-email
-- mails per address, AI requests per user. An event is its kind, key and time (in the server's
-- clock, milliseconds); each kind has its own window, past which its events are removed.

create table auth.rate_events (
    kind text not null,
    key text not null,
    at_ms bigint not null
);
create index rate_events_key_idx on auth.rate_events (kind, key, at_ms);
create index rate_events_at_idx on auth.rate_events (kind, at_ms);

-- One key at a time, whichever server asks: a count and the event it admits are one step.
create function auth.lock_rate_key(p_kind text, p_key text) returns void
    language sql
    as $$ select pg_advisory_xact_lock(hashtextextended(p_kind || chr(10) || p_key, 0)) $$;

create function auth.count_rate_events(p_kind text, p_key text, p_now_ms bigint,
                                       p_window_ms bigint) returns bigint
    language sql stable
    as $$
        select count(*) from auth.rate_events
        where kind = p_kind and key = p_key and at_ms > p_now_ms - p_window_ms
    $$;

-- Adds an event for the key unless it had p_limit in the window already.
create function auth.admit_rate_event(p_kind text, p_key text, p_now_ms bigint,
                                      p_window_ms bigint, p_limit bigint) returns boolean
    language plpgsql
    as $$
begin
    perform auth.lock_rate_key(p_kind, p_key);
    delete from auth.rate_events where kind = p_kind and at_ms <= p_now_ms - p_window_ms;
    if auth.count_rate_events(p_kind, p_key, p_now_ms, p_window_ms) >= p_limit then
        return false;
    end if;
    insert into auth.rate_events (kind, key, at_ms) values (p_kind, p_key, p_now_ms);
    return true;
end
$$;

-- A password sign-in starts as a failure of its account and its address, unless either has
-- its limit already; counted before the password is checked, so that many attempts at once
-- cannot all pass. Locks the account before the address, always in that order.
create function auth.start_sign_in(p_account text, p_address text, p_now_ms bigint,
                                   p_window_ms bigint, p_per_account bigint,
                                   p_per_address bigint) returns boolean
    language plpgsql
    as $$
begin
    perform auth.lock_rate_key('sign_in_account', p_account);
    perform auth.lock_rate_key('sign_in_address', p_address);
    delete from auth.rate_events
    where kind in ('sign_in_account', 'sign_in_address') and at_ms <= p_now_ms - p_window_ms;
    if auth.count_rate_events('sign_in_account', p_account, p_now_ms, p_window_ms) >= p_per_account
       or auth.count_rate_events('sign_in_address', p_address, p_now_ms, p_window_ms)
          >= p_per_address then
        return false;
    end if;
    insert into auth.rate_events (kind, key, at_ms)
    values ('sign_in_account', p_account, p_now_ms), ('sign_in_address', p_address, p_now_ms);
    return true;
end
$$;

-- The right password: the account's failures are forgotten, and this attempt no longer counts
-- against the address.
create function auth.sign_in_succeeded(p_account text, p_address text, p_started_ms bigint)
    returns void
    language sql
    as $$
        delete from auth.rate_events where kind = 'sign_in_account' and key = p_account;
        delete from auth.rate_events
        where ctid = (select ctid from auth.rate_events
                      where kind = 'sign_in_address' and key = p_address
                        and at_ms = p_started_ms
                      limit 1);
    $$;

revoke all on function auth.lock_rate_key(text, text) from public;
revoke all on function auth.count_rate_events(text, text, bigint, bigint) from public;
revoke all on function auth.admit_rate_event(text, text, bigint, bigint, bigint) from public;
revoke all on function auth.start_sign_in(text, text, bigint, bigint, bigint, bigint) from public;
revoke all on function auth.sign_in_succeeded(text, text, bigint) from public;
