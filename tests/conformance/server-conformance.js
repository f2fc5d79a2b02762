// The reference npm client ("socket.io-client") against our game server: it starts quilla-server on free
// loopback ports with a fresh database, makes accounts through the web API, and runs one case:
//   polling-upgrade   connects over long-polling, upgrades to WebSocket, and talks over it
//   websocket-only    connects over a WebSocket from the start
//   heartbeat         stays connected over many short ping intervals, on polling and on WebSocket
//   refused           is refused without a token, with a wrong one and with a revoked one
//   match             two npm clients play a whole two-player match; the server decides dice and winner
// Usage: node server-conformance.js --server PATH --case NAME. Prints one JSON line per step, exits 0 when
// the case holds and 1 (with the reason) when not; the server is stopped either way, and the whole run
// gives up after 50 s.
"use strict";
const { spawn, execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { io } = require("socket.io-client");

const argument = (name) => process.argv[process.argv.indexOf(name) + 1];
const serverProgram = argument("--server");
const caseName = argument("--case");
const folder = fs.mkdtempSync(path.join(os.tmpdir(), "quilla-conformance-"));
const database = path.join(folder, "quilla.db");
let server = null;
const report = (line) => process.stdout.write(JSON.stringify(line) + "\n");

function finish(code, reason) {
  if (reason) report({ failed: reason });
  if (server) server.kill("SIGTERM");
  fs.rmSync(folder, { recursive: true, force: true });
  process.exit(code);
}
function check(condition, reason) {
  if (!condition) throw new Error(reason);
}
setTimeout(() => finish(1, "timed out"), 50000).unref();

function startServer(flags) {
  return new Promise((resolve, reject) => {
    server = spawn(serverProgram, ["--db", database, "--http-port", "0", "--durability", "normal", "--dev-pages", ...flags], { stdio: ["ignore", "ignore", "pipe"] });
    let log = "";
    server.stderr.on("data", (chunk) => {
      log += chunk;
      const http = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(log);
      const game = /game server on http:\/\/127\.0\.0\.1:(\d+)/.exec(log);
      if (http && game) resolve({ http: Number(http[1]), game: Number(game[1]) });
    });
    server.on("exit", (code) => reject(new Error("the server exited with " + code + ": " + log)));
  });
}

async function post(ports, route, body, token) {
  const headers = { "Content-Type": "application/json" };
  if (token) headers.Authorization = "Bearer " + token;
  const answer = await fetch(`http://127.0.0.1:${ports.http}${route}`, { method: "POST", headers, body: JSON.stringify(body) });
  return answer.json();
}

// A verified account with its token, and with `rupees` in its main wallet.
async function account(ports, mobile, rupees) {
  const device = { deviceId: "device-" + mobile, deviceName: "npm", deviceOs: "node", deviceRam: "1", deviceModel: "npm", deviceProcessor: "x" };
  await post(ports, "/api/signUp", { userName: "Player" + mobile.slice(-2), email: `p${mobile}@example.com`, mobile, referalCode: "",
    country_name: "India", password: "secret12", socialId: "", registrationType: "custom", ...device });
  const otp = await (await fetch(`http://127.0.0.1:${ports.http}/dev/otp?mobile=${mobile}`)).json();
  await post(ports, "/api/OtpVerify", { mobile, otp: otp.result.otp });
  const login = await post(ports, "/api/login", { email: mobile, password: "secret12", LoginType: "custom", deviceId: device.deviceId });
  check(login.status === true, "login failed: " + JSON.stringify(login));
  if (rupees) execFileSync(serverProgram, ["admin", "--db", database, "credit", login.result.userId, "main", String(rupees)]);
  return { ...login.result, mobile, deviceId: device.deviceId };
}

function connectClient(ports, token, options = {}) {
  return io(`http://127.0.0.1:${ports.game}`, { auth: { token }, reconnection: false, forceNew: true, timeout: 5000, ...options });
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

async function countsAnswered(socket) {
  socket.emit("onlinePlayerCount", "");
  const [counts] = await once(socket, "onlinePlayerCount");
  check(Number.isInteger(counts.online) && Number.isInteger(counts.private), "bad counts " + JSON.stringify(counts));
  return counts;
}

const cases = {
  async "polling-upgrade"() {
    const ports = await startServer([]);
    const asha = await account(ports, "9200000001", 0);
    const socket = connectClient(ports, asha.token);
    let firstTransport = null;
    const upgraded = new Promise((resolve) =>
      socket.io.on("open", () => {
        firstTransport = socket.io.engine.transport.name;
        socket.io.engine.once("upgrade", (transport) => resolve(transport.name));
      }));
    await connected(socket);
    check(firstTransport === "polling", "the first transport is " + firstTransport);
    report({ opened: firstTransport });
    check((await upgraded) === "websocket", "no upgrade to websocket");
    check(socket.io.engine.transport.name === "websocket", "still on " + socket.io.engine.transport.name);
    report({ upgraded: "websocket", counts: await countsAnswered(socket) });
    socket.close();
  },

  async "websocket-only"() {
    const ports = await startServer([]);
    const asha = await account(ports, "9200000001", 0);
    const socket = connectClient(ports, asha.token, { transports: ["websocket"] });
    let upgrades = 0;
    socket.io.on("open", () => socket.io.engine.on("upgrade", () => ++upgrades));
    await connected(socket);
    check(socket.io.engine.transport.name === "websocket", "transport " + socket.io.engine.transport.name);
    report({ connected: "websocket", counts: await countsAnswered(socket) });
    check(upgrades === 0, "a WebSocket from the start needs no upgrade");
    socket.close();
  },

  async heartbeat() {
    const ports = await startServer(["--ping-interval", "200", "--ping-timeout", "200"]);
    const asha = await account(ports, "9200000001", 0);
    for (const transports of [["polling"], ["websocket"]]) {
      const socket = connectClient(ports, asha.token, { transports });
      let pings = 0;
      let lost = null;
      socket.io.on("ping", () => ++pings);
      socket.on("disconnect", (reason) => (lost = reason));
      await connected(socket);
      await new Promise((resolve) => setTimeout(resolve, 2000));
      check(lost === null, transports[0] + " lost the connection: " + lost);
      check(pings >= 6, transports[0] + " heard only " + pings + " pings in ten intervals");
      await countsAnswered(socket);
      report({ transport: transports[0], pings, connected: socket.connected });
      socket.close();
    }
  },

  async refused() {
    const ports = await startServer([]);
    const asha = await account(ports, "9200000001", 0);
    const revoked = await account(ports, "9200000002", 0);
    await post(ports, "/api/logout", {}, revoked.token);
    const attempts = { "no token": {}, "wrong token": { token: "not-a-session" }, "revoked token": { token: revoked.token } };
    for (const [name, auth] of Object.entries(attempts)) {
      const socket = io(`http://127.0.0.1:${ports.game}`, { auth, reconnection: false, forceNew: true });
      let isConnected = false;
      socket.on("connect", () => (isConnected = true));
      const [error] = await once(socket, "connect_error");
      check(error.message === "Unauthorized", name + ": " + error.message);
      check(!isConnected, name + " connected");
      report({ refused: name, message: error.message });
      socket.close();
    }
    const allowed = connectClient(ports, asha.token);
    await connected(allowed);
    allowed.close();
  },

  async match() {
    const ports = await startServer(["--table-wait", "5", "--bot-delay", "0", "--turn-pause", "0", "--event-rate", "100000"]);
    const players = [await account(ports, "9200000001", 100), await account(ports, "9200000002", 100)];
    const sockets = players.map((player) => connectClient(ports, player.token, { transports: ["websocket"] }));
    await Promise.all(sockets.map(connected));
    const outcomes = await Promise.all(players.map((player, index) => play(player, sockets[index], players[1 - index])));
    check(outcomes[0].winner === outcomes[1].winner, "the two clients saw different winners");
    const winner = outcomes[0].winner;
    check(outcomes[0].finalTokens[winner].every((position) => position === 57), "the winner has not brought every token home");
    check(outcomes.every((outcome) => outcome.relayedRolls > 0 && outcome.relayedMoves > 0), "rolls and moves were not relayed");
    check(outcomes.some((outcome) => outcome.refusedOutOfTurn), "a move out of turn was not refused");
    // The prize is paid once the winner's report is out; a slow (sanitised) server may take a moment.
    const balanceOf = async (player) =>
      (await post(ports, "/api/login", { email: player.mobile, password: "", LoginType: "custom", deviceId: player.deviceId }, player.token)).result;
    const winnerAccount = players.find((player) => player.userId === winner);
    for (let wait = 0; wait < 50 && (await balanceOf(winnerAccount)).winWallet !== "18"; ++wait) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    for (const player of players) {
      const balance = await balanceOf(player);
      const expected = player.userId === winner ? { mainWallet: "90", winWallet: "18" } : { mainWallet: "90", winWallet: "0" };
      check(balance.mainWallet === expected.mainWallet && balance.winWallet === expected.winWallet, "balances " + JSON.stringify(balance));
    }
    report({ winner, turns: outcomes.map((outcome) => outcome.turns) });
    sockets.forEach((socket) => socket.close());
  },
};

// One side of the match: rolls when a report names it (claiming a face the server did not announce), moves
// the first token that may move, checks every roll relayed by the other side against the announced face,
// and once tries to move out of turn.
function play(player, socket, opponent) {
  return new Promise((resolve, reject) => {
    const outcome = { winner: null, turns: 0, relayedRolls: 0, relayedMoves: 0, refusedOutOfTurn: false, finalTokens: {} };
    let announced = {};
    let triedOutOfTurn = false;
    // By the time it arrives the turn may have come round to this side, which has not rolled yet: refused too.
    socket.on("requestRefused", (refusal) => {
      if (refusal.event === "moveToken") outcome.refusedOutOfTurn = true;
    });
    socket.on("diceResult", (roll) => {
      if (String(roll.userId) !== opponent.userId || roll.diceNumber !== announced[roll.userId]) {
        reject(new Error("relayed roll " + JSON.stringify(roll) + " is not the announced " + announced[roll.userId]));
      }
      ++outcome.relayedRolls;
    });
    socket.on("moveTokenResult", () => ++outcome.relayedMoves);
    socket.on("playerObject", (seats) => {
      const winner = seats.find((seat) => seat.isWin === true);
      if (winner) {
        outcome.winner = winner.userId;
        for (const seat of seats) outcome.finalTokens[seat.userId] = seat.fourToken.map((token) => token.position);
        resolve(outcome);
        return;
      }
      const onTurn = seats.find((seat) => seat.isturn === true);
      if (!onTurn) return;
      announced = { [onTurn.userId]: onTurn.nextturndice };
      const tableId = seats[0].tableId;
      if (onTurn.userId !== player.userId) {
        if (!triedOutOfTurn) {
          triedOutOfTurn = true;
          socket.emit("moveToken", { status: "active", tokenIndex: 0, tableId, userId: player.userId, playerType: "Real" });
        }
        return;
      }
      ++outcome.turns;
      const dice = onTurn.nextturndice;
      socket.emit("diceRoll", { isTest: "Yes", diceNumber: (dice % 6) + 1, tableId, userId: player.userId, playerType: "Real" });
      const movable = onTurn.fourToken.find((token) => (token.position === 0 ? dice === 6 : token.position + dice <= 57));
      if (movable) socket.emit("moveToken", { status: "active", tokenIndex: movable.tokenIndex, tableId, userId: player.userId, playerType: "Real" });
    });
    socket.emit("joinRoom", { userId: player.userId, roomId: "classic-2-10", players: "2", color: "Green", type: "Real", gameMode: "Classic",
      value: "10.00", isFree: "No", playerType: "Real" });
  });
}

(async () => {
  check(serverProgram && cases[caseName], "usage: node server-conformance.js --server PATH --case " + Object.keys(cases).join("|"));
  await cases[caseName]();
  report({ passed: caseName });
  finish(0);
})().catch((error) => finish(1, error.message));
