// A cluster on loopback: a private PostgreSQL cluster (on a Unix socket in the run's folder; one SQLite file
// where PostgreSQL is not installed), a private redis-server, quilla-server nodes sharing that database and
// that Redis, and HAProxy in front (deploy/haproxy.cfg), with the npm Socket.IO client as the players. One
// case a run:
//   match          two players reach the proxy and land on different nodes, meet at one table and play a
//                  whole match to a winner and payout; the online count is the cluster's, and a player back
//                  on the node that did not own the table still gets the final report
//   lost-node      the node that owns a running table is killed with SIGKILL mid-match: another node refunds
//                  its table once after the lease runs out, the players are told the match ended, and no
//                  acknowledged withdrawal is lost
//   redis-restart  Redis restarts (losing everything it held) mid-match: the nodes reconnect and the match
//                  plays on to its winner, never refunded
//   metrics        one player on each node at one table, chatting both ways: each node's /metrics counts its
//                  own clients' sockets and the relayed events it delivered to them, and the table on its
//                  owner only, so that the sums over the nodes are the true counts
//   guesser        wrong passwords spread over three nodes by the proxy lock the account after the count of
//                  one server, a header the guesser forges does not give him another address, a number's
//                  wrong OTPs are counted for the cluster, and every node's development page shows a code
//                  whichever node sent it
// Usage: node cluster-test.js --server PATH --case NAME. Prints one JSON line per step; exits 0 when the
// case holds, 1 with the reason when not. Every process it started is stopped either way, and the run gives
// up after 100 s.
"use strict";
const { spawn, execFileSync } = require("child_process");
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");
const { io } = require(path.join(__dirname, "..", "conformance", "node_modules", "socket.io-client"));

const argument = (name) => process.argv[process.argv.indexOf(name) + 1];
const serverProgram = argument("--server");
const caseName = argument("--case");
const root = path.join(__dirname, "..", "..");
const folder = fs.mkdtempSync(path.join(os.tmpdir(), "quilla-cluster-"));
const postgresPrograms = findPostgres();
const postgresFolder = path.join(folder, "postgres");
const database = postgresPrograms
  ? `postgresql:///quilla?host=${postgresFolder}&user=quilla`
  : path.join(folder, "quilla.db");
// A PostgreSQL address names no folder: the nodes keep their shared key file here.
const storeFlags = postgresPrograms ? ["--db", database, "--data-folder", path.join(folder, "data")] : ["--db", database];
const redisSocket = path.join(folder, "redis.sock");
let leaseMs = 1500;
const children = new Set();
const report = (line) => process.stdout.write(JSON.stringify(line) + "\n");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function findPostgres() {
  const base = "/usr/lib/postgresql";
  if (!fs.existsSync(base)) return null;
  const versions = fs.readdirSync(base).filter((name) => /^[0-9]+$/.test(name)).sort((a, b) => b - a);
  const found = versions.map((name) => path.join(base, name, "bin")).find((bin) => fs.existsSync(path.join(bin, "initdb")));
  return found || null;
}
// PostgreSQL refuses to run as root: then its programs run as the user scripts/install-deps made for it.
function runPostgres(program, args) {
  const command = [path.join(postgresPrograms, program), ...args];
  const asUser = process.getuid() === 0 ? ["runuser", "-u", "quilla-pg", "--", ...command] : command;
  execFileSync(asUser[0], asUser.slice(1), { stdio: "pipe", timeout: 60000 });
}
function startPostgres() {
  if (!postgresPrograms) return;
  fs.mkdirSync(postgresFolder);
  if (process.getuid() === 0) {
    fs.chmodSync(folder, 0o711);
    const [uid, gid] = ["-u", "-g"].map((flag) => Number(execFileSync("id", [flag, "quilla-pg"]).toString()));
    fs.chownSync(postgresFolder, uid, gid);
  }
  const data = path.join(postgresFolder, "data");
  runPostgres("initdb", ["-D", data, "-U", "quilla", "--auth=trust", "-E", "UTF8"]);
  runPostgres("pg_ctl", ["-D", data, "-l", path.join(postgresFolder, "server.log"), "-w", "-t", "60", "-o",
    `-c listen_addresses='' -c unix_socket_directories='${postgresFolder}' -c max_connections=400`, "start"]);
  runPostgres("createdb", ["-h", postgresFolder, "-U", "quilla", "quilla"]);
  report({ store: "postgresql" });
}
function stopPostgres() {
  if (!postgresPrograms || !fs.existsSync(path.join(postgresFolder, "data", "postmaster.pid"))) return;
  try {
    runPostgres("pg_ctl", ["-D", path.join(postgresFolder, "data"), "-m", "immediate", "-w", "stop"]);
  } catch (error) {
    report({ postgres: "did not stop: " + error.message });
  }
}

function finish(code, reason) {
  if (reason) report({ failed: reason });
  if (code !== 0) for (const child of children) report({ [child.name]: child.log.slice(-3000) });
  for (const child of children) if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
  stopPostgres();
  fs.rmSync(folder, { recursive: true, force: true });
  process.exit(code);
}
function check(condition, reason) {
  if (!condition) throw new Error(reason);
}
setTimeout(() => finish(1, "timed out"), 100000).unref();
// A test runner's time-out ends the run with a signal: the cluster goes with it.
for (const signal of ["SIGTERM", "SIGINT"]) process.on(signal, () => finish(1, "stopped by " + signal));

// Waits, with a bound, for `probe` to give something other than null or false.
async function waitFor(what, probe, timeoutMs = 10000, everyMs = 50) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    check(Date.now() < deadline, "no " + what + " in time");
    await sleep(everyMs);
  }
}

function start(program, args, name) {
  const child = spawn(program, args, { stdio: ["ignore", "pipe", "pipe"] });
  child.log = "";
  child.name = name;
  child.stdout.on("data", (chunk) => (child.log += chunk));
  child.stderr.on("data", (chunk) => (child.log += chunk));
  // Once closed, the log holds all the program wrote.
  child.on("close", () => (child.closed = true));
  children.add(child);
  return child;
}

// A loopback port nobody listens on now, below the kernel's ephemeral ports (32768 up), which the other
// programs and tests running beside this one are given by bind(0) meanwhile.
async function freePort() {
  for (let attempt = 0; attempt < 100; ++attempt) {
    const port = 10000 + Math.floor(Math.random() * 22000);
    if (!(await accepts({ host: "127.0.0.1", port }))) return port;
  }
  throw new Error("no free port found");
}

function accepts(target) {
  return new Promise((resolve) => {
    const socket = net.connect(target);
    socket.on("connect", () => {
      socket.destroy();
      resolve(true);
    });
    socket.on("error", () => resolve(false));
  });
}

async function startRedis() {
  fs.rmSync(redisSocket, { force: true });
  const redis = start("redis-server", ["--port", "0", "--unixsocket", redisSocket, "--unixsocketperm", "700", "--save", "",
    "--appendonly", "no", "--dir", folder, "--loglevel", "warning"], "redis");
  await waitFor("redis-server", () => fs.existsSync(redisSocket) && accepts({ path: redisSocket }));
  return redis;
}

// A node on ports of its own; the first creates the database, so the next start only once it listens.
async function startNode(index, webPort, gamePort, flags) {
  const node = start(serverProgram, [...flags, ...storeFlags, "--http-port", String(webPort), "--game-port", String(gamePort),
    "--durability", "normal", "--dev-pages", "--redis", redisSocket, "--node-id", "node-" + index, "--lease", String(leaseMs),
    "--table-wait", "4", "--bot-delay", "0", "--turn-pause", "0", "--turn-seconds", "4", "--event-rate", "100000"], "node-" + index);
  node.ports = { web: webPort, game: gamePort };
  node.index = index;
  await waitFor("node " + index, () => /game server on http/.test(node.log) || (node.closed && fail(node)));
  return node;
}
function fail(child) {
  throw new Error(child.name + " exited: " + child.log);
}

// A port found free may be taken by another test's process before the program binds it (tests run side by
// side): a start that could not bind is tried again on fresh ports, at most five times.
async function onFreshPorts(startOn) {
  for (let attempt = 1; ; ++attempt) {
    try {
      return await startOn(await freePort(), await freePort());
    } catch (error) {
      if (attempt === 5 || !/cannot bind|already in use/.test(error.message)) throw error;
    }
  }
}

async function startProxy(nodes, web, game) {
  const config = execFileSync(path.join(root, "deploy", "make-haproxy-config"),
    [String(web), String(game), ...nodes.map((node) => `${node.ports.web}:${node.ports.game}`)]);
  const configPath = path.join(folder, "haproxy.cfg");
  fs.writeFileSync(configPath, config);
  const haproxy = start("haproxy", ["-db", "-f", configPath], "haproxy");
  // HAProxy binds its frontends one after the other and exits when one cannot: it is up once both accept.
  const isUp = async () => (await accepts({ host: "127.0.0.1", port: web })) && accepts({ host: "127.0.0.1", port: game });
  await waitFor("the proxy", async () => (await isUp()) || (haproxy.closed && fail(haproxy)));
  haproxy.ports = { web, game };
  return haproxy;
}

async function startCluster(nodeCount, lease = 1500, nodeFlags = []) {
  leaseMs = lease;
  const redis = await startRedis();
  const nodes = [];
  for (let index = 1; index <= nodeCount; ++index)
    nodes.push(await onFreshPorts((web, game) => startNode(index, web, game, nodeFlags)));
  const haproxy = await onFreshPorts((web, game) => startProxy(nodes, web, game));
  const proxy = haproxy.ports;
  report({ started: { nodes: nodes.length, proxy } });
  return { redis, nodes, proxy, haproxy };
}

async function post(cluster, route, body, token, key, port = cluster.proxy.web) {
  const headers = { "Content-Type": "application/json" };
  if (token) headers.Authorization = "Bearer " + token;
  if (key) headers["Idempotency-Key"] = key;
  const answer = await fetch(`http://127.0.0.1:${port}${route}`, { method: "POST", headers, body: JSON.stringify(body) });
  return answer.json();
}

function admin(...args) {
  return execFileSync(serverProgram, ["admin", "--db", database, ...args]).toString();
}

// Signed up on the first node, whose development outbox holds the code it sent; logged in through the proxy.
async function account(cluster, mobile, mainRupees, winRupees) {
  const device = { deviceId: "device-" + mobile, deviceName: "npm", deviceOs: "node", deviceRam: "1", deviceModel: "npm", deviceProcessor: "x" };
  const first = cluster.nodes[0].ports.web;
  await post(cluster, "/api/signUp", { userName: "Player" + mobile.slice(-2), email: `p${mobile}@example.com`, mobile, referalCode: "",
    country_name: "India", password: "secret12", socialId: "", registrationType: "custom", ...device }, "", "", first);
  const otp = await (await fetch(`http://127.0.0.1:${first}/dev/otp?mobile=${mobile}`)).json();
  await post(cluster, "/api/OtpVerify", { mobile, otp: otp.result.otp }, "", "", first);
  const login = await post(cluster, "/api/login", { email: mobile, password: "secret12", LoginType: "custom", deviceId: device.deviceId });
  check(login.status === true, "login failed: " + JSON.stringify(login));
  if (mainRupees) admin("credit", login.result.userId, "main", String(mainRupees));
  if (winRupees) admin("credit", login.result.userId, "win", String(winRupees));
  return { ...login.result, mobile, deviceId: device.deviceId };
}

async function balanceOf(cluster, player) {
  const login = await post(cluster, "/api/login", { email: player.mobile, password: "", LoginType: "custom", deviceId: player.deviceId }, player.token);
  return login.result;
}

// The ledger rows of an account, as the operator's listing prints them.
function ledgerRows(player) {
  return admin("ledger", player.userId).trim().split("\n").slice(1).map((line) => {
    const [id, time, kind, wallet, amount, reference] = line.split("\t");
    return { id, time, kind, wallet, amount, reference };
  });
}

function auditHolds() {
  try {
    admin("audit");
    return true;
  } catch (error) {
    report({ audit: String(error.stdout) });
    return false;
  }
}

function connectClient(cluster, token) {
  return io(`http://127.0.0.1:${cluster.proxy.game}`, { auth: { token }, reconnection: false, forceNew: true, timeout: 5000, transports: ["websocket"] });
}

function once(emitter, event, timeout = 5000) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("no " + event + " in time")), timeout);
    emitter.once(event, (...values) => {
      clearTimeout(timer);
      resolve(values);
    });
  });
}

async function connected(socket) {
  const outcome = await Promise.race([once(socket, "connect").then(() => "connect"), once(socket, "connect_error").then(([error]) => error.message)]);
  check(outcome === "connect", "could not connect: " + outcome);
}

// The node whose log says that the account's events go to another node: proof that the two players were
// on different nodes. Returns [front node, owner node id].
function routedNode(cluster, player) {
  for (const node of cluster.nodes) {
    const routed = new RegExp(`account ${player.userId} on connection \\d+ plays at node (node-\\d+)`).exec(node.log);
    if (routed) return [node, routed[1]];
  }
  return null;
}

// One side of a match: rolls when a report names it, moves the first token that may, and resolves with the
// winner once a report names one. `pauseMs` slows it down, so that a fault can be made mid-match; `onTurn`
// hears every report.
function play(player, socket, options = {}) {
  return new Promise((resolve) => {
    const outcome = { winner: null, turns: 0, tableId: null };
    socket.on("playerObject", async (seats) => {
      outcome.tableId = seats[0].tableId;
      if (options.onReport) options.onReport(seats);
      const winner = seats.find((seat) => seat.isWin === true);
      if (winner) {
        outcome.winner = winner.userId;
        resolve(outcome);
        return;
      }
      const onTurn = seats.find((seat) => seat.isturn === true);
      if (!onTurn || onTurn.userId !== player.userId) return;
      ++outcome.turns;
      if (options.pauseMs) await sleep(options.pauseMs);
      const dice = onTurn.nextturndice;
      const tableId = seats[0].tableId;
      socket.emit("diceRoll", { isTest: "Yes", diceNumber: dice, tableId, userId: player.userId, playerType: "Real" });
      const movable = onTurn.fourToken.find((token) => (token.position === 0 ? dice === 6 : token.position + dice <= 57));
      if (movable) socket.emit("moveToken", { status: "active", tokenIndex: movable.tokenIndex, tableId, userId: player.userId, playerType: "Real" });
    });
  });
}

function joinRoom(player, socket) {
  socket.emit("joinRoom", { userId: player.userId, roomId: "classic-2-10", players: "2", color: "Green", type: "Real", gameMode: "Classic",
    value: "10.00", isFree: "No", playerType: "Real" });
}

// Two players through the proxy, one after the other so that round-robin puts them on different nodes;
// the first joins before the second, so that its node owns the table.
async function seatTwoPlayers(cluster, players, options) {
  const sockets = [];
  const matches = [];
  for (const player of players) {
    const socket = connectClient(cluster, player.token);
    await connected(socket);
    if (options.onSocket) options.onSocket(player, socket);
    matches.push(play(player, socket, options));
    const waiting = once(socket, "startRoundWaiting");
    joinRoom(player, socket);
    await waiting;
    sockets.push(socket);
  }
  const routed = await waitFor("a player routed to another node", () => routedNode(cluster, players[1]));
  const owner = cluster.nodes.find((node) => "node-" + node.index === routed[1]);
  check(routed[0] !== owner, "the second player was routed to its own node");
  report({ secondPlayerOn: routed[0].name, tableOwner: owner.name });
  return { sockets, matches, owner, front: routed[0] };
}

async function expectPayout(cluster, players, winner) {
  const winnerAccount = players.find((player) => player.userId === winner);
  check(winnerAccount, "the winner " + winner + " is not one of the players");
  await waitFor("the prize", async () => (await balanceOf(cluster, winnerAccount)).winWallet === "18", 10000, 100);
  for (const player of players) {
    const balance = await balanceOf(cluster, player);
    const expected = player === winnerAccount ? { mainWallet: "90", winWallet: "18" } : { mainWallet: "90", winWallet: "0" };
    check(balance.mainWallet === expected.mainWallet && balance.winWallet === expected.winWallet, "balances " + JSON.stringify(balance));
  }
}

// A node's own metrics, read on its web port from loopback: { name: value } for the samples without labels.
async function metricsOf(node) {
  const text = await (await fetch(`http://127.0.0.1:${node.ports.web}/metrics`)).text();
  const samples = {};
  for (const line of text.split("\n")) {
    const sample = /^(quilla_[a-z_]+) ([0-9.e+-]+)$/.exec(line);
    if (sample) samples[sample[1]] = Number(sample[2]);
  }
  return samples;
}

// Every node's value of each metric named, as { metric: [first node's, second node's, ...] }.
async function metricsOfNodes(nodes, names) {
  const all = await Promise.all(nodes.map(metricsOf));
  return Object.fromEntries(names.map((name) => [name, all.map((samples) => samples[name])]));
}

const sum = (values) => values.reduce((total, value) => total + value, 0);

// The answer's message of a login with that password, through the proxy, carrying a forged address.
async function tryPassword(cluster, mobile, password, forged) {
  const answer = await fetch(`http://127.0.0.1:${cluster.proxy.web}/api/login`, {
    method: "POST", headers: { "Content-Type": "application/json", "X-Forwarded-For": forged },
    body: JSON.stringify({ email: mobile, password, LoginType: "custom", deviceId: "device-" + mobile }),
  });
  return (await answer.json()).message;
}
const loginLines = (node) => (node.log.match(/POST \/api\/login /g) || []).length;

const cases = {
  async match() {
    // A long lease: the owner lists the other nodes every 5 s, so the second player's events reach it before
    // it has seen his node listed, as at the start of any node.
    const cluster = await startCluster(2, 20000);
    const players = [await account(cluster, "9300000001", 100), await account(cluster, "9300000002", 100)];
    // Paced, so that the match outlasts the owner's next listing.
    const seated = await seatTwoPlayers(cluster, players, { pauseMs: 30 });
    const outcomes = await Promise.all(seated.matches);
    check(outcomes[0].winner && outcomes[0].winner === outcomes[1].winner, "the two clients saw different winners");
    check(outcomes[0].turns > 0 && outcomes[1].turns > 0, "a player never had a turn");
    await expectPayout(cluster, players, outcomes[0].winner);
    // One player on each node: the count each node answers is the cluster's.
    for (const socket of seated.sockets) {
      const counts = await waitFor("the cluster's online count", async () => {
        socket.emit("onlinePlayerCount", "");
        const [answer] = await once(socket, "onlinePlayerCount");
        return answer.online === 2 ? answer : null;
      }, 10000, 100);
      check(counts.private === 0, "private count " + JSON.stringify(counts));
    }
    // Back on the node that does not own the table, the second player still learns how it ended.
    const again = io(`http://127.0.0.1:${seated.front.ports.game}`, { auth: { token: players[1].token }, reconnection: false, forceNew: true, transports: ["websocket"] });
    await connected(again);
    const finalReport = once(again, "playerObject");
    const told = once(again, "userReconnectMsg");
    again.emit("userReconnect", { userId: players[1].userId, tableId: outcomes[1].tableId });
    const [seats] = await finalReport;
    check(seats.some((seat) => seat.isWin === true && seat.userId === outcomes[0].winner), "the final report names no winner");
    check((await told)[0] === "The match has ended", "not told the match ended");
    again.close();
    check(auditHolds(), "the money audit failed");
    report({ winner: outcomes[0].winner, turns: outcomes.map((outcome) => outcome.turns) });
    seated.sockets.forEach((socket) => socket.close());
  },

  async "lost-node"() {
    const cluster = await startCluster(2);
    const players = [await account(cluster, "9300000011", 100, 400), await account(cluster, "9300000012", 100)];
    let reports = 0;
    let isDecided = false;
    const seated = await seatTwoPlayers(cluster, players, { pauseMs: 40, onReport: () => ++reports });
    seated.matches.forEach((match) => match.then(() => (isDecided = true)));
    await waitFor("a match under way", () => reports >= 12, 20000);

    // Withdrawals through the proxy while the owner dies: each one acknowledged must be in the books.
    const acknowledged = [];
    let stopWithdrawing = false;
    const withdrawing = (async () => {
      for (let attempt = 0; attempt < 200 && !stopWithdrawing; ++attempt) {
        try {
          const answer = await post(cluster, "/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount",
            { userId: players[0].userId, withdrawAmount: "50", userMobileNo: "9123456789" }, players[0].token, "lost-" + attempt);
          if (answer.success === 1) acknowledged.push(answer.result.withdrawId);
        } catch (error) {
          // A request cut by the killed node is not acknowledged.
        }
        await sleep(20);
      }
    })();
    await waitFor("an acknowledged withdrawal", () => acknowledged.length >= 2, 10000);
    const owner = seated.owner;
    check(!isDecided, "the match ended before its node was lost");
    const killedAt = Date.now();
    owner.kill("SIGKILL");
    report({ killed: owner.name });

    const table = await waitFor("the lost table in the books", () =>
      ledgerRows(players[1]).find((row) => row.kind === "stake")?.reference, 5000);
    const refunds = await waitFor("the refund by the other node", () => {
      const rows = players.flatMap((player) => ledgerRows(player).filter((row) => row.kind === "stake_refund" && row.reference === table));
      return rows.length > 0 ? rows : null;
    }, 20 * leaseMs, 100);
    const refundedAfterMs = Date.now() - killedAt;
    stopWithdrawing = true;
    await withdrawing;
    check(refundedAfterMs >= leaseMs, "refunded " + refundedAfterMs + " ms after the kill, before the lease of " + leaseMs + " ms ran out");
    const survivor = cluster.nodes.find((node) => node !== owner);
    // The node's log is written by a thread of its own, a moment after the refund is in the books.
    const saidRefunded = new RegExp(`table ${table} of a lost node is refunded by node ${survivor.name}`);
    await waitFor("word from the survivor that it refunded the table", () => saidRefunded.test(survivor.log), 5000);

    // Every player, reconnecting through the proxy (which now reaches the survivor alone), hears the match ended.
    for (const player of players) {
      const socket = connectClient(cluster, player.token);
      await connected(socket);
      const told = once(socket, "userReconnectMsg");
      socket.emit("userReconnect", { userId: player.userId, tableId: table });
      const [message] = await told;
      check(message === "The match ended when the server stopped; the entry fee is refunded", "told " + JSON.stringify(message));
      socket.close();
    }
    // Settled once: one refund row per player, and each back at his balance before the match.
    await sleep(3 * leaseMs);
    for (const player of players) {
      const rows = ledgerRows(player).filter((row) => row.kind === "stake_refund" && row.reference === table);
      check(rows.length === 1, "refund rows for " + player.userId + ": " + JSON.stringify(rows));
      check((await balanceOf(cluster, player)).mainWallet === "100", "main wallet not restored for " + player.userId);
    }
    const withdrawals = new Set(ledgerRows(players[0]).filter((row) => row.kind === "withdrawal").map((row) => row.reference));
    for (const withdrawId of acknowledged) check(withdrawals.has(String(withdrawId)), "acknowledged withdrawal " + withdrawId + " is not in the books");
    check(auditHolds(), "the money audit failed");
    report({ table, refundedAfterMs, refunds: refunds.length, acknowledgedWithdrawals: acknowledged.length });
    seated.sockets.forEach((socket) => socket.close());
  },

  async guesser() {
    const configPath = path.join(folder, "node.json");
    fs.writeFileSync(configPath, JSON.stringify({ trustedProxies: ["127.0.0.1"] }));
    // One server's limits, made short: locked after six wrong passwords, an address waits after eight,
    // a number takes three wrong codes a day.
    const cluster = await startCluster(3, 1500, ["--config", configPath, "--login-delay-after", "6", "--login-lock-after", "6",
      "--address-delay-after", "8", "--otp-tries-per-day", "3"]);
    const device = { deviceName: "npm", deviceOs: "node", deviceRam: "1", deviceModel: "npm", deviceProcessor: "x" };
    const signUp = async (mobile) => {
      const answer = await post(cluster, "/api/signUp", { userName: "Guessed" + mobile.slice(-2), email: `g${mobile}@example.com`, mobile,
        referalCode: "", country_name: "India", password: "secret12", socialId: "", registrationType: "custom", deviceId: "device-" + mobile, ...device });
      check(answer.success === 1, "sign-up refused: " + JSON.stringify(answer));
      // Whichever node sent it, every node's page shows the code.
      const codes = [];
      for (const node of cluster.nodes) {
        const page = await (await fetch(`http://127.0.0.1:${node.ports.web}/dev/otp?mobile=${mobile}`)).json();
        codes.push(page.result ? page.result.otp : null);
      }
      check(codes[0] && codes.every((code) => code === codes[0]), "the nodes' pages show " + JSON.stringify(codes));
      return codes[0];
    };

    const owner = "9300000031";
    const verified = await post(cluster, "/api/OtpVerify", { mobile: owner, otp: await signUp(owner) });
    check(verified.success === 1, "the code read through another node was refused: " + JSON.stringify(verified));
    const before = cluster.nodes.map(loginLines);
    for (let guess = 1; guess <= 6; ++guess) {
      const message = await tryPassword(cluster, owner, "guess-" + guess, "203.0.113." + guess);
      check(message === "Incorrect email or password", "guess " + guess + " was answered " + JSON.stringify(message));
    }
    // Each node's log is written by a thread of its own, a moment after the answer.
    const spread = await waitFor("the guesses in the nodes' logs", () => {
      const counts = cluster.nodes.map((node, index) => loginLines(node) - before[index]);
      return counts.reduce((sum, count) => sum + count, 0) >= 6 ? counts : null;
    });
    check(spread.every((count) => count > 0), "the proxy did not spread the guesses over every node: " + JSON.stringify(spread));
    const locked = await tryPassword(cluster, owner, "secret12", "203.0.113.7");
    check(/this account is locked for 15 minutes/.test(locked), "after six wrong passwords the right one was answered " + JSON.stringify(locked));

    // The address is the proxy's hop, whatever the guesser writes: two more failures, then his network waits.
    const other = "9300000032";
    check((await post(cluster, "/api/OtpVerify", { mobile: other, otp: await signUp(other) })).success === 1, "second account not confirmed");
    for (const guess of [7, 8]) {
      const message = await tryPassword(cluster, other, "guess-" + guess, "198.51.100." + guess);
      check(message === "Incorrect email or password", "guess " + guess + " was answered " + JSON.stringify(message));
    }
    const network = await tryPassword(cluster, other, "secret12", "198.51.100.9");
    check(/from your network/.test(network), "a forged address escaped its network's limit: " + JSON.stringify(network));

    // A number's wrong codes are counted for the cluster: after three, even the right code is refused.
    const numberGuessed = "9300000033";
    const code = await signUp(numberGuessed);
    for (const wrong of ["000001", "000002", "000003"]) {
      const answer = await post(cluster, "/api/OtpVerify", { mobile: numberGuessed, otp: wrong === code ? "000004" : wrong });
      check(answer.success !== 1, "a wrong code was taken");
    }
    const refused = await post(cluster, "/api/OtpVerify", { mobile: numberGuessed, otp: code });
    check(refused.message === "Too many wrong OTPs for this number today, please try again tomorrow", "the right code after three wrong: " + JSON.stringify(refused));
    report({ guessesPerNode: spread, locked, network });
  },

  async "redis-restart"() {
    const cluster = await startCluster(2);
    const players = [await account(cluster, "9300000021", 100), await account(cluster, "9300000022", 100)];
    let reports = 0;
    const seated = await seatTwoPlayers(cluster, players, { pauseMs: 30, onReport: () => ++reports });
    await waitFor("a match under way", () => reports >= 10, 20000);
    cluster.redis.kill("SIGKILL");
    await waitFor("redis-server gone", () => cluster.redis.exitCode !== null || cluster.redis.signalCode !== null);
    const before = reports;
    cluster.redis = await startRedis();
    report({ redisRestartedAfterReports: before });
    const outcomes = await Promise.all(seated.matches);
    check(reports > before + 5, "the match did not go on after the restart");
    check(outcomes[0].winner && outcomes[0].winner === outcomes[1].winner, "the two clients saw different winners");
    await expectPayout(cluster, players, outcomes[0].winner);
    for (const player of players) {
      check(!ledgerRows(player).some((row) => row.kind === "stake_refund"), "a table running on its owner was refunded");
    }
    // Both nodes came back to Redis: the count each answers is the cluster's again.
    for (const socket of seated.sockets) {
      await waitFor("the cluster's online count", async () => {
        socket.emit("onlinePlayerCount", "");
        const [answer] = await once(socket, "onlinePlayerCount");
        return answer.online === 2;
      }, 10000, 100);
    }
    check(auditHolds(), "the money audit failed");
    report({ winner: outcomes[0].winner, reports });
    seated.sockets.forEach((socket) => socket.close());
  },

  async metrics() {
    const cluster = await startCluster(2);
    const players = [await account(cluster, "9300000031", 100), await account(cluster, "9300000032", 100)];
    // The relayed events (rolls, moves and chat lines of the other seat) each client received; each sends
    // one chat line once the match has begun.
    const received = new Map(players.map((player) => [player, { relayed: 0, chat: 0 }]));
    const onSocket = (player, socket) => {
      const count = received.get(player);
      for (const name of ["diceResult", "moveTokenResult", "sendMessage"]) socket.on(name, () => ++count.relayed);
      socket.on("sendMessage", () => ++count.chat);
      const other = players.find((candidate) => candidate !== player);
      const chat = (seats) => {
        if (!seats.some((seat) => seat.isturn === true)) return;
        socket.off("playerObject", chat);
        socket.emit("sendMessage", { from: player.userId, to: other.userId, title: "m", desc: "hi", tableId: seats[0].tableId, userId: player.userId });
      };
      socket.on("playerObject", chat);
    };
    const seated = await seatTwoPlayers(cluster, players, { pauseMs: 20, onSocket });
    // The first player's node owns the table; the second plays there from the other node.
    const nodes = [seated.owner, seated.front];
    const names = ["quilla_game_connections", "quilla_game_tables_running", "quilla_game_events_relayed_total"];
    const running = await waitFor("the table running", async () => {
      const counts = await metricsOfNodes(nodes, names);
      return sum(counts.quilla_game_tables_running) === 1 ? counts : null;
    });
    report({ midMatch: running });
    check(running.quilla_game_tables_running[0] === 1, "the table is not counted on its owner: " + JSON.stringify(running));
    check(running.quilla_game_connections.join() === "1,1", "connections per node (owner, other) " + JSON.stringify(running));

    const outcomes = await Promise.all(seated.matches);
    check(outcomes[0].winner && outcomes[0].winner === outcomes[1].winner, "the two clients saw different winners");
    check(players.every((player) => received.get(player).chat === 1), "chat lines received " + JSON.stringify([...received.values()]));
    const delivered = players.map((player) => received.get(player).relayed);
    check(delivered.every((count) => count > 1), "relayed events received " + delivered);
    // A node's count follows its deliveries, which come before the client's own receipt of them.
    const settled = await waitFor("each node's relayed events counted", async () => {
      const counts = await metricsOfNodes(nodes, names);
      return counts.quilla_game_events_relayed_total.join() === delivered.join() ? counts : null;
    }, 5000).catch((error) => metricsOfNodes(nodes, names).then((counts) => {
      throw new Error(error.message + ": received " + delivered + ", counted " + JSON.stringify(counts));
    }));
    check(sum(settled.quilla_game_events_relayed_total) === sum(delivered), "relayed events summed over the nodes");
    check(sum(settled.quilla_game_tables_running) === 0, "a decided table still counted as running");
    check(settled.quilla_game_connections.join() === "1,1", "connections per node after the match " + JSON.stringify(settled));
    seated.sockets.forEach((socket) => socket.close());
    await waitFor("every connection gone", async () =>
      sum((await metricsOfNodes(nodes, names)).quilla_game_connections) === 0);
    report({ relayed: delivered, counted: settled });
  },
};

(async () => {
  check(serverProgram && cases[caseName], "usage: node cluster-test.js --server PATH --case " + Object.keys(cases).join("|"));
  startPostgres();
  await cases[caseName]();
  report({ passed: caseName });
  finish(0);
})().catch((error) => finish(1, error.stack || error.message));
