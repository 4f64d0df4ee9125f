-- A deck's pictures and sounds are listed, signed and read by a signed-in user only while he may
-- read the deck's row: its owner, a receiver of an active share, anybody for a public deck. The
-- server asks as the caller. The deck (the key's first segment) is looked up as the caller, so
-- the rule is the deck row's own policies (owner, public, sharing.received_mode), and a revoked
-- share, with what was passed on through it (sharing.end_dependent_shares), stops counting at
-- once. Other buckets keep their rules, which the server applies.

grant usage on schema storage to authenticated;
grant select on storage.objects to authenticated;
alter table storage.objects enable row level security;

create policy objects_read on storage.objects for select to authenticated
    using (bucket_id not in ('flashcard-images', 'flashcard-audio')
           or exists (select 1 from public.decks d
                      where d.id = split_part(objects.name, '/', 1)));
