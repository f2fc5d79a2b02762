// The reference Socket.IO server (npm "socket.io") as a scripted peer for our client's conformance tests.
// It listens on a free loopback port and prints {"port": N}; then it reads one JSON command per line on
// standard input and prints one JSON line per thing a client does:
//   commands: {"emit": name, "args": [...]}  {"disconnect": true}  {"flood": count, "name": name}  {"quit": true}
//   reports:  {"connect": auth}  {"event": name, "args": [...]}  {"disconnect": reason}  {"flooded": count}
// A client whose token is "refuse" is turned away with "Authentication error". An "echo" event is sent
// straight back to its sender. The server stops when its input closes, and after two minutes in any case.
"use strict";
const http = require("http");
const readline = require("readline");
const { Server } = require("socket.io");

function option(name, fallback) {
  const index = process.argv.indexOf(name);
  return index >= 0 ? Number(process.argv[index + 1]) : fallback;
}

const report = (line) => process.stdout.write(JSON.stringify(line) + "\n");
const httpServer = http.createServer();
const io = new Server(httpServer, {
  pingInterval: option("--ping-interval", 25000),
  pingTimeout: option("--ping-timeout", 20000),
});
const quiet = option("--quiet", 0) === 1;

io.use((socket, next) => {
  if (socket.handshake.auth && socket.handshake.auth.token === "refuse") return next(new Error("Authentication error"));
  next();
});

io.on("connection", (socket) => {
  if (!quiet) report({ connect: socket.handshake.auth });
  socket.onAny((name, ...args) => {
    if (name === "echo") socket.emit("echo", ...args);
    if (!quiet) report({ event: name, args });
  });
  socket.on("disconnect", (reason) => {
    if (!quiet) report({ disconnect: reason });
  });
});

function run(command) {
  if (command.emit) io.emit(command.emit, ...(command.args || []));
  if (command.disconnect) io.disconnectSockets(true);
  if (command.flood) {
    for (let i = 0; i < command.flood; ++i) io.emit(command.name || "flood", i);
    report({ flooded: command.flood });
  }
  if (command.quit) stop();
}

function stop() {
  io.close();
  process.exit(0);
}

httpServer.listen(0, "127.0.0.1", () => report({ port: httpServer.address().port }));
const input = readline.createInterface({ input: process.stdin });
input.on("line", (line) => {
  try {
    run(JSON.parse(line));
  } catch (error) {
    process.stderr.write("reference-server: bad command: " + error.message + "\n");
  }
});
input.on("close", stop);
setTimeout(stop, 120000).unref();
