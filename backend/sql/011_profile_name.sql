-- The display name the account panel edits.
alter table public.profiles add column full_name text;
