// The stock JavaScript client of the hosted backend, unchanged, against this server: tables
// (filters, counts, upserts, procedures), storage (upload, list, signed addresses) and realtime
// (row changes with a filter, broadcast, presence). Prints one line per check and a last line
// "N passed, N failed"; exits non-zero when one failed.
//
//   node conformance.mjs http://127.0.0.1:54321 "$(cat ~/.local/share/tavora-backend/anon-key)"
//
// Needs @supabase/supabase-js and ws installed beside it (scripts/conformance does that).
import { createClient } from '@supabase/supabase-js';
import WebSocket from 'ws';

const [url, key] = process.argv.slice(2);
if (!url || !key) {
    console.error('usage: node conformance.mjs URL ANON_KEY');
    process.exit(2);
}

let passed = 0;
let failed = 0;
function check(name, ok, detail) {
    if (ok) {
        passed += 1;
        console.log(`ok   ${name}`);
    } else {
        failed += 1;
        console.log(`FAIL ${name}${detail === undefined ? '' : ': ' + JSON.stringify(detail)}`);
    }
}

// Resolves with the first value `probe` gives that is not undefined, or undefined in time.
function waitFor(probe, ms = 15000) {
    return new Promise((resolve) => {
        const started = Date.now();
        const tick = () => {
            const value = probe();
            if (value !== undefined || Date.now() - started > ms) {
                resolve(value);
            } else {
                setTimeout(tick, 20);
            }
        };
        tick();
    });
}

const options = {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime: { transport: WebSocket, params: { eventsPerSecond: 100 } },
};
const client = createClient(url, key, options);
const email = `conformance-${Date.now()}-${Math.floor(Math.random() * 1e6)}@example.org`;

async function main() {
    // Accounts.
    const signUp = await client.auth.signUp({ email, password: 'conformance-1' });
    check('auth: sign-up opens a session', !signUp.error && signUp.data.session, signUp.error);
    const userId = signUp.data.user?.id;
    const user = await client.auth.getUser();
    check('auth: the user is read back', user.data.user?.email === email, user.error);

    // Tables: insert, filters, counts, upsert, update, delete.
    const folders = [1, 2, 3, 4, 5].map((i) => ({ id: `conf-${userId}-${i}`, name: `Folder ${i}` }));
    const inserted = await client.from('folders').insert(folders).select('id,name');
    check('rest: insert with representation', inserted.data?.length === 5, inserted.error);
    const filtered = await client
        .from('folders')
        .select('id,name')
        .in('id', [folders[1].id, folders[3].id])
        .order('name', { ascending: false });
    check(
        'rest: in filter and order',
        filtered.data?.map((f) => f.name).join() === 'Folder 4,Folder 2',
        filtered.data ?? filtered.error,
    );
    const ranged = await client.from('folders').select('*', { count: 'exact' }).range(1, 2);
    check('rest: a range with an exact count', ranged.count === 5 && ranged.data?.length === 2, {
        count: ranged.count,
        error: ranged.error,
    });
    const head = await client.from('folders').select('*', { count: 'exact', head: true }).gt('name', 'Folder 3');
    check('rest: a count without rows (HEAD)', head.count === 2 && head.error === null, head);
    const single = await client.from('folders').select('name').eq('id', folders[0].id).single();
    check('rest: single object', single.data?.name === 'Folder 1', single.error);
    const upserted = await client
        .from('folders')
        .upsert([{ id: folders[0].id, name: 'Renamed' }], { onConflict: 'id' })
        .select('name');
    check('rest: upsert', upserted.data?.[0]?.name === 'Renamed', upserted.error);
    const updated = await client.from('folders').update({ name: 'Again' }).eq('id', folders[1].id).select();
    check('rest: update', updated.data?.[0]?.name === 'Again', updated.error);
    const removed = await client.from('folders').delete().like('name', 'Folder%').select('id');
    check('rest: delete with like', removed.data?.length === 3, removed.data ?? removed.error);
    const search = await client.rpc('search_public_content', { p_query: 'nothing-matches-this' });
    check('rest: procedure call', Array.isArray(search.data) && search.data.length === 0, search.error);
    const missing = await client.from('no_such_table').select();
    check('rest: errors keep their code', missing.error?.code === 'PGRST205', missing.error);

    // Storage: upload, list, signed addresses.
    const bucket = client.storage.from('public-artifacts');
    const upload = await bucket.upload(`${userId}/notes/hello.txt`, new Blob(['hello, world']), {
        contentType: 'text/plain',
    });
    check('storage: upload', !upload.error, upload.error);
    await bucket.upload(`${userId}/top.txt`, new Blob(['top']), { contentType: 'text/plain' });
    const listing = await bucket.list(userId);
    check(
        'storage: list one folder level',
        listing.data?.map((e) => e.name).join() === 'notes,top.txt',
        listing.data ?? listing.error,
    );
    const nested = await bucket.list(`${userId}/notes`, { limit: 10, sortBy: { column: 'name', order: 'desc' } });
    check('storage: list a folder', nested.data?.[0]?.metadata?.size === 12, nested.data ?? nested.error);
    const signed = await bucket.createSignedUrl(`${userId}/notes/hello.txt`, 60);
    check('storage: signed address', !!signed.data?.signedUrl, signed.error);
    if (signed.data?.signedUrl) {
        const fetched = await fetch(signed.data.signedUrl);
        check('storage: a signed address reads the object', (await fetched.text()) === 'hello, world', fetched.status);
    }
    const many = await bucket.createSignedUrls([`${userId}/top.txt`, `${userId}/none.txt`], 60);
    check(
        'storage: several signed addresses',
        many.data?.length === 2 && !!many.data[0].signedUrl && !!many.data[1].error,
        many.data ?? many.error,
    );
    const downloaded = await bucket.download(`${userId}/top.txt`);
    check('storage: download', downloaded.data && (await downloaded.data.text()) === 'top', downloaded.error);

    // Realtime: a filtered subscription, broadcast and presence.
    const changes = [];
    const rowChannel = client
        .channel('conformance-rows')
        .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'folders', filter: `name=eq.Watched` }, (p) =>
            changes.push(p),
        );
    const subscribed = await new Promise((resolve) => rowChannel.subscribe((status) => status === 'SUBSCRIBED' && resolve(true)));
    check('realtime: subscribed with a filter', subscribed === true);
    await client.from('folders').insert([
        { id: `conf-${userId}-x`, name: 'Ignored' },
        { id: `conf-${userId}-w`, name: 'Watched' },
    ]);
    const change = await waitFor(() => changes[0]);
    check('realtime: the matching insert arrives', change?.new?.name === 'Watched' && change?.eventType === 'INSERT', change);
    check('realtime: values converted by their column types', typeof change?.new?.sort_order === 'number', change?.new);
    await new Promise((r) => setTimeout(r, 300));
    check('realtime: the other insert does not', changes.length === 1, changes.length);

    // A listener without a table follows every table, and the join's answer names none, as
    // the client compares it with its own. An insert deleted at once still arrives, as written,
    // before its delete.
    const everything = [];
    const anyTable = client
        .channel('conformance-any-table')
        .on('postgres_changes', { event: '*', schema: 'public' }, (p) => everything.push(p));
    const anyStatus = await new Promise((resolve) =>
        anyTable.subscribe((status) => status !== 'CLOSED' && resolve(status)),
    );
    check('realtime: a listener without a table is subscribed', anyStatus === 'SUBSCRIBED', anyStatus);
    const fleeting = `conf-${userId}-fleeting`;
    await client.from('folders').insert({ id: fleeting, name: 'Fleeting' });
    await client.from('folders').delete().eq('id', fleeting);
    const fleetingEvents = await waitFor(() => {
        const seen = everything.filter((p) => p.new?.id === fleeting || p.old?.id === fleeting);
        return seen.length >= 2 ? seen : undefined;
    });
    check(
        'realtime: an insert deleted at once arrives as written before its delete',
        fleetingEvents?.[0]?.eventType === 'INSERT' &&
            fleetingEvents[0].new?.name === 'Fleeting' &&
            fleetingEvents[0].table === 'folders' &&
            fleetingEvents[1]?.eventType === 'DELETE',
        fleetingEvents ?? everything,
    );

    const other = createClient(url, key, options);
    await other.auth.signUp({ email: `other-${email}`, password: 'conformance-1' });
    const heard = [];
    const listener = other.channel('conformance-room', { config: { presence: { key: 'listener' } } });
    listener.on('broadcast', { event: 'ping' }, (p) => heard.push(p));
    listener.on('presence', { event: 'sync' }, () => {});
    await new Promise((resolve) => listener.subscribe((status) => status === 'SUBSCRIBED' && resolve()));
    const speaker = client.channel('conformance-room', { config: { broadcast: { ack: true }, presence: { key: 'speaker' } } });
    await new Promise((resolve) => speaker.subscribe((status) => status === 'SUBSCRIBED' && resolve()));
    const sent = await speaker.send({ type: 'broadcast', event: 'ping', payload: { n: 1 } });
    check('realtime: broadcast acknowledged', sent === 'ok', sent);
    const ping = await waitFor(() => heard[0]);
    check('realtime: broadcast received', ping?.payload?.n === 1, ping);
    const tracked = await speaker.track({ role: 'host' });
    check('realtime: presence tracked', tracked === 'ok', tracked);
    const present = await waitFor(() => {
        const state = listener.presenceState();
        return state.speaker?.[0]?.role === 'host' ? state : undefined;
    });
    check('realtime: presence state seen by another client', !!present, listener.presenceState());

    await client.removeAllChannels();
    await other.removeAllChannels();
    const signOut = await client.auth.signOut();
    check('auth: sign-out', !signOut.error, signOut.error);
}

try {
    await main();
} catch (error) {
    failed += 1;
    console.log(`FAIL unexpected: ${error?.stack ?? error}`);
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
