// The reference relay of the game server benchmark, on the npm "socket.io" server: the same events with
// the same payloads as our server sends in a match, and no game behind them. Players are seated four to a
// table in the order they join; the seat on turn is told in a "playerObject" report of the same shape as
// ours, followed by "rollDiceTimer"; its "diceRoll" goes to the other three as "diceResult", its
// "moveToken" as "moveTokenResult", and the next report follows (at once when the roll moves nothing, by
// the same rule the players use). After --turns turns a report names a winner.
//
// One process holds whole tables and uses one core, so the benchmark starts one per core and the load
// client sends each table to one process. Under Node it is served by "ws" with its native helpers
// (bufferutil, utf-8-validate); under Bun by "@socket.io/bun-engine" on Bun's own WebSocket server. Either
// way WebSocket only and no compression. It listens on a free loopback port, prints {"port": N}, and stops
// when its input closes (or after ten minutes).
"use strict";
const { Server } = require("socket.io");

const turnsPerMatch = Number(process.argv[process.argv.indexOf("--turns") + 1]) || 200;
const engineOptions = { pingInterval: 25000, pingTimeout: 20000, maxHttpBufferSize: 100000 };
const isBun = typeof Bun !== "undefined";
const io = isBun ? listenOnBun() : listenOnNode();
let waiting = null;
let tables = 0;

function announce(port) {
  process.stdout.write(JSON.stringify({ port, runtime: isBun ? "bun" : "node" }) + "\n");
}

function listenOnNode() {
  // Loaded by "ws" when present; required here so that a missing one stops the run instead of slowing it.
  require("bufferutil");
  require("utf-8-validate");
  const http = require("http");
  const httpServer = http.createServer();
  const server = new Server(httpServer, { ...engineOptions, transports: ["websocket"], perMessageDeflate: false,
    httpCompression: false, serveClient: false });
  httpServer.listen(0, "127.0.0.1", () => announce(httpServer.address().port));
  return server;
}

function listenOnBun() {
  const { Server: Engine } = require("@socket.io/bun-engine");
  const server = new Server();
  const engine = new Engine({ ...engineOptions, path: "/socket.io/" });
  server.bind(engine);
  const handler = engine.handler();
  const listener = Bun.serve({ ...handler, hostname: "127.0.0.1", port: 0,
    websocket: { ...handler.websocket, perMessageDeflate: false } });
  announce(listener.port);
  return server;
}

function newTable() {
  return { id: String(1000000000 + ++tables), seats: [], turn: 0, turns: 0, dice: 1, isRolled: false };
}

function entry(table, seat, index, winner) {
  const isTurn = winner < 0 && index === table.turn;
  return { userId: seat.userId, userName: seat.userName, type: "Real", image: "", status: "Active", totalLifes: 3,
    fourToken: seat.tokens.map((position, tokenIndex) => ({ tokenIndex, position })), randomBooster: 0, choiseBooster: 0,
    isturn: isTurn, nextturndice: isTurn ? table.dice : 0, isWin: index === winner, isStart: true, tableId: table.id };
}

function report(table, winner = -1) {
  io.to(table.id).emit("playerObject", table.seats.map((seat, index) => entry(table, seat, index, winner)));
}

function beginTurn(table) {
  if (table.turns++ >= turnsPerMatch) {
    report(table, table.turn);
    return;
  }
  table.dice = 1 + Math.floor(Math.random() * 6);
  table.isRolled = false;
  report(table);
  io.to(table.id).emit("rollDiceTimer", 20);
}

io.on("connection", (socket) => {
  socket.on("joinRoom", (request) => {
    if (!waiting) waiting = newTable();
    const table = waiting;
    socket.join(table.id);
    socket.data = { table, index: table.seats.length };
    table.seats.push({ userId: String(request.userId), userName: "Player", socket, tokens: [0, 0, 0, 0] });
    if (table.seats.length < 4) return;
    waiting = null;
    beginTurn(table);
  });
  socket.on("diceRoll", () => {
    const { table, index } = socket.data || {};
    if (!table || index !== table.turn || table.isRolled) return;
    table.isRolled = true;
    socket.to(table.id).emit("diceResult", { userId: table.seats[index].userId, diceNumber: table.dice });
    // As on our server, a roll that moves no token ends the turn there.
    const canMove = table.seats[index].tokens.some((position) => (position === 0 ? table.dice === 6 : position + table.dice <= 57));
    if (canMove) return;
    table.turn = (table.turn + 1) % 4;
    beginTurn(table);
  });
  socket.on("moveToken", (request) => {
    const { table, index } = socket.data || {};
    if (!table || index !== table.turn || !table.isRolled) return;
    const seat = table.seats[index];
    const token = Number(request.tokenIndex) & 3;
    seat.tokens[token] = seat.tokens[token] === 0 ? 1 : Math.min(57, seat.tokens[token] + table.dice);
    socket.to(table.id).emit("moveTokenResult", { userId: seat.userId, tokenIndex: token, diceNum: table.dice });
    if (table.dice !== 6) table.turn = (table.turn + 1) % 4;
    beginTurn(table);
  });
});

process.stdin.on("data", () => {});
process.stdin.on("end", () => process.exit(0));
setTimeout(() => process.exit(0), 600000).unref();
