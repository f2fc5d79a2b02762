// A bounded run of random and mutated packets, from a player seated at a running match and from one who is
// not, through the whole server (Engine.IO, Socket.IO, the lobby and the table) with a real database. No
// input may crash it; nothing that is not a well-formed event may change the table; the board stays legal;
// and the server answers a fresh client afterwards.
#include <gtest/gtest.h>

#include <random>

#include "rules/ComputerOpponent.h"
#include "rules/SeededRandomSource.h"
#include "server/game/EngineServer.h"
#include "server/game/GameLobby.h"
#include "server/game/SocketIoServer.h"
#include "server/game/WebSocketFrameReader.h"
#include "tests/gameserver/FakeLink.h"
#include "tests/gameserver/GameWorld.h"
#include "tests/gameserver/TokenBook.h"
#include "tests/server/MoneyAuditRun.h"

namespace server::game::testing {
namespace {

// Also the number of byte streams given to the frame reader in the last test.
constexpr int kRandomFrames = 20000;
constexpr int kMutatedFrames = 20000;

class FuzzedServer {
public:
    // One counter numbers the socket, table and session ids, so a number isn't used twice even
    // across the three kinds. The hour to join and the allowances of 1e9 keep the join deadline
    // and the flood limit from closing sessions during tens of thousands of frames.
    FuzzedServer()
        : socketIo_(world_.Loop(), tokens_, log_, SocketIoOptions{std::chrono::hours(1), 1e9, 1e9},
                    [this] { return "s" + std::to_string(++ids_); }),
          lobby_(GameServices{world_.Loop(), socketIo_, world_.BackOffice(), dice_, random_, opponent_,
                              world_.Settings(), log_, world_.Metrics().Game()},
                 [this] { return "T" + std::to_string(++ids_); }),
          engine_(
              world_.Loop(), EngineOptions{}, socketIo_, [this] { return "e" + std::to_string(++ids_); }, log_) {
        // The lobby is built with a reference to socketIo_, so it can be made known as the
        // listener only here, once both exist. This must come before the first connection.
        socketIo_.SetListener(lobby_);
        for (const char* name : {"asha", "ravi", "mallory"}) {
            const auto identity = world_.Account(name, 100000);
            // The account's name doubles as its session token, which is why Connect("asha") logs
            // that account in. The map ids keeps the account numbers as text, the form the events
            // carry them in.
            tokens_.Add(name, identity);
            ids[name] = std::to_string(identity.accountId);
        }
    }

    // Opens the WebSocket session and joins the main namespace. Say runs the posted work, so the
    // token has been checked by the time the link is returned.
    std::shared_ptr<FakeLink> Connect(const std::string& token) {
        auto link = std::make_shared<FakeLink>();
        engine_.HandleWebSocket(link, FakeLink::Opening());
        Say(*link, "40{\"token\":\"" + token + "\"}");
        return link;
    }
    // Running the posted work after each frame lets its effects land before the caller looks at
    // the table, so a change can be laid to the frame just sent.
    void Say(FakeLink& link, const std::string& frame) {
        link.Deliver(frame);
        world_.Loop().RunPosted();
    }
    // The answer is dropped: the polling path is exercised for what it does to the server, not for
    // what it replies.
    void Poll(const std::string& method, const std::string& query, const std::string& body) {
        net::HttpRequest request;
        request.method = method;
        request.path = "/socket.io/";
        request.query = query;
        request.body = body;
        engine_.HandlePolling(request, [](net::HttpResponse) {});
        world_.Loop().RunPosted();
    }
    static std::string Event(const std::string& name, const nlohmann::json& argument) {
        return "42" + nlohmann::json::array({name, argument}).dump();
    }

    // Members are built in this order and destroyed in reverse. The servers at the end hold
    // references to those above them, so they must stay below the world, the log, the tokens and
    // the dice.
    GameWorld world_;
    net::ServerLog log_{[](std::string_view) {}};
    TokenBook tokens_{world_.Loop()};
    ScriptedDice dice_;
    rules::SeededRandomSource random_{11};
    rules::ComputerOpponent opponent_;
    int ids_ = 0;
    SocketIoServer socketIo_;
    GameLobby lobby_;
    EngineServer engine_;
    std::map<std::string, std::string> ids;
};

// What a table looks like from outside; equal before and after a packet that must change nothing.
std::vector<int> Fingerprint(Table* table) {
    // A missing table gives one entry and a present one 23 (three for the turn, then five for each
    // of four seats), so a table that appears or vanishes also counts as a change.
    if (!table) return {-1};
    std::vector<int> print = {static_cast<int>(table->Phase()), table->CurrentSeat(), table->AnnouncedDice()};
    for (int seat = 0; seat < 4; ++seat) {
        for (int token = 0; token < 4; ++token) print.push_back(table->Board().TokenPosition(seat, token));
        print.push_back(table->Board().IsSeatPlaying(seat));
    }
    return print;
}

// The checks are fatal to this function alone: after a failure it returns, and the calling test
// goes on with its next frame.
void ExpectLegalBoard(Table* table) {
    if (!table) return;
    for (int seat = 0; seat < 4; ++seat) {
        if (!table->Board().IsSeatPresent(seat)) continue;
        for (int token = 0; token < 4; ++token) {
            const int position = table->Board().TokenPosition(seat, token);
            // A token's position runs from 0 to 57, both included.
            ASSERT_TRUE(position >= 0 && position <= 57) << position;
        }
    }
    if (table->Phase() == TablePhase::Running) {
        // CurrentSeat counts in the table's own numbering, which BoardSeat turns into the board's
        // before the board is asked. Outside the Running phase the turn is not checked.
        ASSERT_TRUE(table->Board().IsSeatPlaying(table->BoardSeat(table->CurrentSeat())));
    }
}

// Tells which frames are free to change the table. The leading 4 marks an Engine.IO message and
// the rest is read as a Socket.IO packet; anything but an event, binary text included, must leave
// the table as it was.
bool IsWellFormedEvent(const std::string& frame) {
    if (frame.size() < 2 || frame[0] != '4') return false;
    SocketPacket packet;
    return SocketPacket::Decode(std::string_view(frame).substr(1), packet) == socketio::SocketIoPacketError::None &&
           packet.type == socketio::SocketIoPacketType::Event;
}

std::string RandomBytes(std::mt19937& random, std::size_t maxLength) {
    // The length is drawn from 0 to maxLength, both included. Being built by length, the string
    // keeps zero bytes in its middle.
    std::string bytes(std::uniform_int_distribution<std::size_t>(0, maxLength)(random), '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
    return bytes;
}

// Junk that looks enough like the protocol to get past its first checks.
std::string RandomFrame(std::mt19937& random) {
    // The empty prefix lets a frame start with a random piece. The last ones leave an array, a
    // string or an object open, so the pieces that follow land inside unfinished JSON.
    static const char* prefixes[] = {"",  "4", "42", "40", "41", "43", "44",  "45",    "46",
                                     "2", "3", "5",  "6",  "1",  "b",  "42[", "42[\"", "40{"};
    // Brackets and real event names are mixed with awkward values: a number too large for a
    // double, an escaped zero character, the polling separator, a broken UTF-8 pair and a valid
    // four-byte character.
    static const char* pieces[] = {"[",
                                   "]",
                                   "{",
                                   "}",
                                   "\"",
                                   ",",
                                   ":",
                                   "null",
                                   "true",
                                   "1e999",
                                   "-0",
                                   "\"joinRoom\"",
                                   "\"diceRoll\"",
                                   "\"moveToken\"",
                                   "\"tableId\"",
                                   "\"\\u0000\"",
                                   "\\",
                                   "/",
                                   "/admin,",
                                   "\x1e",
                                   "\xc3\x28",
                                   "\xf0\x9f\x98\x80"};
    std::string frame = prefixes[random() % std::size(prefixes)];
    const int count = static_cast<int>(random() % 12);
    // Zero to eleven pieces follow, about one in four of them a run of up to four random bytes.
    for (int i = 0; i < count; ++i)
        frame += random() % 4 == 0 ? RandomBytes(random, 4) : std::string(pieces[random() % std::size(pieces)]);
    return frame;
}

std::string Mutate(std::string frame, std::mt19937& random) {
    const int mutations = 1 + static_cast<int>(random() % 3);
    // The check for an empty frame comes before each edit because the position is taken modulo the
    // size, which would divide by zero.
    for (int i = 0; i < mutations && !frame.empty(); ++i) {
        const std::size_t at = random() % frame.size();
        switch (random() % 6) {
            case 0: frame[at] = static_cast<char>(random() & 0xff); break;
            case 1: frame.insert(at, 1, static_cast<char>(random() & 0xff)); break;
            // A count that reaches past the end is cut to what is left.
            case 2: frame.erase(at, 1 + random() % 8); break;
            case 3: frame.insert(at, frame.substr(at, 1 + random() % 16)); break;
            // Repeats a stretch of up to 16 bytes in place: "abcd" at 1 with length 2 becomes
            // "abcbcd".
            case 4: frame.resize(at); break;
            // Keeps the first bytes up to the position; a position of 0 empties the frame and so
            // ends the loop.
            case 5: frame.insert(at, random() % 2 ? "99999999999999999999" : "-1"); break;
        }
    }
    return frame;
}

TEST(PacketFuzzTest, RandomAndMutatedPacketsNeverCrashOrChangeATableTheyShouldNot) {
    // A fixed seed repeats the same frames on every run with the same standard library. The output
    // of uniform_int_distribution is left to the library, so another one may draw others.
    const unsigned seed = 20240611;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    FuzzedServer server;
    auto asha = server.Connect("asha");
    auto ravi = server.Connect("ravi");
    auto mallory = server.Connect("mallory");
    const auto join = [&](const std::string& who) {
        return FuzzedServer::Event("joinRoom", {{"userId", server.ids[who]},
                                                {"roomId", "classic-2-10"},
                                                {"players", "2"},
                                                {"gameMode", "Classic"},
                                                {"value", "10.00"}});
    };
    server.Say(*asha, join("asha"));
    server.Say(*ravi, join("ravi"));
    // Looked up anew on each use, since a packet may end the match and leave asha without a table;
    // the functions above accept null for that.
    const auto tableOf = [&] { return server.lobby_.TableOf(std::stoll(server.ids["asha"])); };
    ASSERT_NE(tableOf(), nullptr);
    ASSERT_EQ(tableOf()->Phase(), TablePhase::Running);
    const std::string tableId = tableOf()->Terms().tableId;

    // Malformed packets close their session, so without this most later frames would go to a dead
    // link. The link is taken by reference and replaced, and the new one asks to return to the
    // table, also for mallory, who has no seat there.
    const auto keepConnected = [&](std::shared_ptr<FakeLink>& link, const std::string& who) {
        if (!link->IsClosed()) return;
        link = server.Connect(who);
        server.Say(*link, FuzzedServer::Event("userReconnect", {{"userId", server.ids[who]}, {"tableId", tableId}}));
    };
    for (int i = 0; i < kRandomFrames; ++i) {
        auto& link = i % 2 ? asha : mallory;
        const std::string frame = i % 5 == 0 ? RandomBytes(random, 64) : RandomFrame(random);
        const auto before = Fingerprint(tableOf());
        server.Say(*link, frame);
        // Now and then the same frame also arrives as a polling body, for a guessed session among
        // e0 to e7. It falls before the comparison, so the poll too must leave the table alone.
        if (i % 97 == 0)
            server.Poll(i % 2 ? "POST" : "GET", "EIO=4&transport=polling&sid=e" + std::to_string(random() % 8), frame);
        if (!IsWellFormedEvent(frame)) {
            // The frame is printed as escaped ASCII with invalid UTF-8 replaced, as the default
            // dump would throw on such bytes and hide the failure.
            ASSERT_EQ(Fingerprint(tableOf()), before)
                << nlohmann::json(frame).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
        }
        ExpectLegalBoard(tableOf());
        keepConnected(asha, "asha");
        keepConnected(mallory, "mallory");
    }

    const std::string own = server.ids["asha"];
    // Well-formed events carrying asha's real ids, so that a light mutation still gets deep into
    // the game's own checks.
    const std::vector<std::string> valid = {
        FuzzedServer::Event(
            "diceRoll",
            {{"isTest", "Yes"}, {"diceNumber", 6}, {"tableId", tableId}, {"userId", own}, {"playerType", "Real"}}),
        FuzzedServer::Event(
            "moveToken",
            {{"status", "active"}, {"tokenIndex", 0}, {"tableId", tableId}, {"userId", own}, {"playerType", "Real"}}),
        FuzzedServer::Event(
            "sendMessage",
            {{"from", own}, {"to", own}, {"title", "m"}, {"desc", "hi"}, {"tableId", tableId}, {"userId", own}}),
        FuzzedServer::Event("userReconnect", {{"userId", own}, {"tableId", tableId}, {"playerType", "Real"}}),
        FuzzedServer::Event("getPrivateRoomDetails", {{"tableId", tableId}}),
        FuzzedServer::Event("createPrivateRoom",
                            {{"players", "4"}, {"gameMode", "Classic"}, {"betValue", "10"}, {"roomId", "private"}}),
        FuzzedServer::Event("onlinePlayerCount", ""),
        join("mallory"),
    };
    // The fingerprint isn't compared here: a mutated frame may still be a valid event, free to
    // move the game. The board must stay legal either way. One frame in three comes from mallory
    // and names asha's ids.
    for (int i = 0; i < kMutatedFrames; ++i) {
        auto& link = i % 3 == 0 ? mallory : asha;
        server.Say(*link, Mutate(valid[random() % valid.size()], random));
        ExpectLegalBoard(tableOf());
        keepConnected(asha, "asha");
        keepConnected(mallory, "mallory");
        // Two hundred steps of 100 ms let 20 seconds of game time pass among the frames. The
        // random frames above run without moving the clock, so a timer isn't mistaken there for
        // the effect of a packet.
        if (i % 100 == 0) server.world_.Advance(std::chrono::milliseconds(100));
    }

    auto fresh = server.Connect("ravi");
    // Clears the answers to the handshake, so the last packet sent is the answer to the question
    // that follows.
    fresh->TakeSent();
    server.Say(*fresh, FuzzedServer::Event("onlinePlayerCount", ""));
    ASSERT_FALSE(fresh->Sent().empty());
    EXPECT_EQ(fresh->Sent().back().rfind("42[\"onlinePlayerCount\"", 0), 0u);
    EXPECT_TRUE(server::testing::BooksHold(server.world_.DbPath()));
}

// The bytes a WebSocket client sends, random and mutated from well-formed frames, fed in random pieces: the
// reader never crashes, never returns a message past its limit, and once it faults it stays faulted.
TEST(PacketFuzzTest, TheWebSocketFrameReaderTakesAnyBytes) {
    constexpr std::size_t kLimit = 4096;
    std::mt19937 random(77);
    // Builds a client frame. The header is made for the low four bits, the opcode; then the first
    // byte is put back whole, with its final-fragment bit, and the mask bit is set, since clients
    // must mask. The four mask bytes follow the header, and the payload's content doesn't matter.
    const auto frame = [&](std::uint8_t first, std::size_t length) {
        std::string bytes = WebSocketFrameReader::FrameHeader(first & 0x0f, length);
        bytes[0] = static_cast<char>(first);
        bytes[1] = static_cast<char>(bytes[1] | 0x80);
        bytes += std::string(4, '\x5a');
        return bytes + std::string(length, 'x');
    };
    for (int run = 0; run < kRandomFrames; ++run) {
        // A new reader for each run, because a fault is permanent.
        WebSocketFrameReader reader(kLimit);
        // The well-formed stream is a whole text message, the start of a fragmented one, a ping
        // between the fragments and the closing fragment. That last one may reach 4999 bytes, so
        // some messages pass the limit of 4096.
        std::string stream = run % 3 == 0 ? RandomBytes(random, 200)
                                          : Mutate(frame(0x81, random() % 300) + frame(0x01, random() % 20) +
                                                       frame(0x89, random() % 10) + frame(0x80, random() % 5000),
                                                   random);
        bool isFaulted = false;
        for (std::size_t at = 0; at < stream.size();) {
            // Pieces of 1 to 64 bytes cut through headers, masks and payloads alike.
            const std::size_t piece = 1 + random() % 64;
            reader.Feed(std::string_view(stream).substr(at, piece));
            at += piece;
            for (auto item = reader.Next(); item.kind != WebSocketItemKind::NeedMore; item = reader.Next()) {
                ASSERT_LE(item.payload.size(), kLimit);
                if (item.kind != WebSocketItemKind::Fault) continue;
                isFaulted = true;
                // The position may lie past the end after the last piece, and substr throws there,
                // so it is held to the size. Whatever bytes follow, the reader must go on
                // reporting the fault.
                reader.Feed(std::string_view(stream).substr(std::min(at, stream.size())));
                ASSERT_EQ(reader.Next().kind, WebSocketItemKind::Fault);
                break;
            }
            // The break above leaves only the loop over items; this one ends the stream.
            if (isFaulted) break;
        }
    }
}

}  // namespace
}  // namespace server::game::testing
