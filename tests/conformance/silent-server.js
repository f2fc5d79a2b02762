// A loopback server that misbehaves on purpose, written on the bare TCP module, for our client's time-outs.
// It prints {"port": N}. With "--never-answers" it accepts connections and never sends a byte. With
// "--goes-silent" it completes the WebSocket handshake, sends an Engine.IO open packet with a short
// heartbeat (200 ms + 200 ms), accepts the Socket.IO connect and then never pings. It stops when its input
// closes, and after two minutes in any case.
"use strict";
const crypto = require("crypto");
const net = require("net");

const goesSilent = process.argv.includes("--goes-silent");
const sockets = new Set();

// An unmasked text frame, as a server sends it.
function textFrame(text) {
  const payload = Buffer.from(text);
  if (payload.length >= 126) throw new Error("frame too long for this server");
  return Buffer.concat([Buffer.from([0x81, payload.length]), payload]);
}

function acceptKey(request) {
  const key = /Sec-WebSocket-Key: *(.*)\r\n/i.exec(request)[1].trim();
  return crypto.createHash("sha1").update(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest("base64");
}

function speakThenGoSilent(socket) {
  let request = "";
  let joined = false;
  socket.on("data", (chunk) => {
    if (joined) return;
    if (!request.includes("\r\n\r\n")) {
      request += chunk.toString("latin1");
      if (!request.includes("\r\n\r\n")) return;
      socket.write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" +
                   "Sec-WebSocket-Accept: " + acceptKey(request) + "\r\n\r\n");
      socket.write(textFrame('0{"sid":"silent","upgrades":[],"pingInterval":200,"pingTimeout":200,"maxPayload":1000000}'));
      return;
    }
    joined = true;  // the client's CONNECT packet
    socket.write(textFrame('40{"sid":"silent-socket"}'));
  });
}

const server = net.createServer((socket) => {
  sockets.add(socket);
  socket.on("close", () => sockets.delete(socket));
  socket.on("error", () => {});
  if (goesSilent) speakThenGoSilent(socket);
});

function stop() {
  for (const socket of sockets) socket.destroy();
  server.close();
  process.exit(0);
}

server.listen(0, "127.0.0.1", () => process.stdout.write(JSON.stringify({ port: server.address().port }) + "\n"));
process.stdin.on("data", () => {});
process.stdin.on("end", stop);
setTimeout(stop, 120000).unref();
