#!/usr/bin/env python3
"""Ostravel's online score service.

Keeps the players' online names and their best scores in one SQLite
database and answers the game's four requests over HTTP: register a name,
submit a score, the top of the ranking, and the entries around the player.

    python3 tools/scoreservice/score_service.py [--port N] [--bind ADDRESS] [--db FILE] [--quiet]

The game finds it through the "server" file in its program folder: the
host and port, then the path, e.g. "127.0.0.1:8035 /ope/GenericKestrel_v1.php".

The game's number, the path, the default port and the query alphabet come
from the game's own source (src/net/score_service_settings.h), so that the
two never disagree.

Every change is one SQLite transaction, committed before the answer goes
out: a service killed at any moment keeps every score it has answered for.
The log names the kind of each request and how it was answered, never a
query, a user identifier or a request line; the identifiers themselves are
stored only as keyed hashes.
"""

import argparse
import hashlib
import hmac
import re
import secrets
import socket
import sqlite3
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import urlsplit

HERE = Path(__file__).resolve().parent
SETTINGS_FILE = HERE.parent.parent / "src" / "net" / "score_service_settings.h"

# The answer codes of an "e" reply.
MALFORMED = 1      # the query cannot be read
NEW_PLAYER = 2     # an unknown player without a name: the game asks for one
BAD_NAME = 3       # not a name the service takes: the game asks for another
UNKNOWN_PLAYER = 4 # a score or a list for a player who never registered
NAME_TAKEN = 5     # another player has it: field 6 proposes a free one
WRONG_GAME = 6     # another game's number
UNAVAILABLE = 7    # the database failed (with HTTP 503)

KIND_NAMES = {0: "score", 11: "register", 12: "top list", 13: "nearby list"}
FIELDS_OF_KIND = {
    0: {"f", "i", "u", "l", "t", "s"},
    11: {"f", "i", "n", "u"},
    12: {"f", "i", "u", "p", "t", "l"},
    13: {"f", "i", "u", "p", "t", "l"},
}
NUMBER_FIELDS = {"f", "i", "l", "t", "s", "p"}

MAX_TARGET = 4096        # bytes of the path and query of a request
MAX_ENCODED = 2048       # characters of the encoded field string
MAX_TEXT_FIELD = 127     # characters of a name or an identifier
NAME_PATTERN = re.compile(r"[A-Za-z0-9]{4,15}")
NUMBER_PATTERN = re.compile(r"-?[0-9]{1,10}")
MAX_TOP_ROWS = 100
MAX_AROUND = 50
CONNECTION_IDLE_SECONDS = 10
TEST_SHAPE_SECONDS = 30  # how long the silent and trickling answers of the test shapes last at most


class Malformed(Exception):
    pass


def read_settings(path):
    text = path.read_text(encoding="ascii")

    def setting(pattern):
        match = re.search(pattern, text)
        if match is None:
            sys.exit(f"score service: {path} has no line matching {pattern}")
        return match.group(1)

    game_id = int(setting(r"kScoreGameId = (-?[0-9]+);"))
    url = urlsplit(setting(r'kScoreServiceUrl\[\] = "([^"]+)";'))
    alphabet = setting(r'kQueryAlphabet\[\] = "([^"]+)";')
    if len(alphabet) != 64 or len(set(alphabet)) != 64:
        sys.exit(f"score service: the query alphabet in {path} is not 64 distinct characters")
    return game_id, url.path, url.port or 80, alphabet


def decode_query(encoded, values):
    """The inverse of the game's encodeQuery: 6-bit groups, lowest bits first."""
    bits = 0
    held = 0
    out = bytearray()
    for ch in encoded:
        value = values.get(ch)
        if value is None:
            raise Malformed("a character outside the alphabet")
        bits |= value << held
        held += 6
        if held >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            held -= 8
    if held >= 6 or bits != 0:
        raise Malformed("not the length or padding of an encoding")
    return bytes(out)


def parse_fields(data):
    """The letter/value pairs of a field string, every item followed by "|"."""
    try:
        text = data.decode("ascii")
    except UnicodeDecodeError:
        raise Malformed("not ASCII") from None
    if any(c < " " or c > "~" for c in text):
        raise Malformed("a control character")
    items = text.split("|")
    if items[-1] != "" or len(items) % 2 != 1:
        raise Malformed("not letter and value pairs")
    fields = {}
    for key, value in zip(items[0:-1:2], items[1:-1:2]):
        if key in fields:
            raise Malformed("a field twice")
        fields[key] = value
    if not NUMBER_PATTERN.fullmatch(fields.get("f", "")):
        raise Malformed("no request kind")
    kind = int(fields["f"])
    if kind not in FIELDS_OF_KIND:
        raise Malformed("an unknown request kind")
    if set(fields) != FIELDS_OF_KIND[kind]:
        raise Malformed("the fields of another kind")
    numbers = {}
    for key in fields.keys() & NUMBER_FIELDS:
        if not NUMBER_PATTERN.fullmatch(fields[key]):
            raise Malformed("a number field without a number")
        number = int(fields[key])
        if not -(2**31) <= number < 2**31:
            raise Malformed("a number out of range")
        numbers[key] = number
    if not 1 <= len(fields["u"]) <= MAX_TEXT_FIELD or len(fields.get("n", "")) > MAX_TEXT_FIELD:
        raise Malformed("an identifier or name of the wrong length")
    return kind, fields, numbers


class Scores:
    """The database: players with their names and best scores."""

    def __init__(self, path):
        self.lock = threading.Lock()
        self.db = sqlite3.connect(str(path), check_same_thread=False, isolation_level=None, timeout=10)
        self.db.execute("PRAGMA journal_mode=WAL")
        self.db.execute("PRAGMA synchronous=FULL")
        with self.transaction():
            self.db.execute("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value BLOB NOT NULL)")
            self.db.execute(
                "CREATE TABLE IF NOT EXISTS players ("
                " id INTEGER PRIMARY KEY,"
                " user_key TEXT NOT NULL UNIQUE,"
                " name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
                " score INTEGER,"
                " scored INTEGER)"
            )
            self.db.execute("CREATE INDEX IF NOT EXISTS ranking ON players (score DESC, scored ASC)")
            row = self.db.execute("SELECT value FROM meta WHERE key = 'user key'").fetchone()
            if row is None:
                self.key = secrets.token_bytes(32)
                self.db.execute("INSERT INTO meta (key, value) VALUES ('user key', ?)", (self.key,))
            else:
                self.key = bytes(row[0])

    def close(self):
        with self.lock:
            self.db.close()

    class _Transaction:
        def __init__(self, db):
            self.db = db

        def __enter__(self):
            self.db.execute("BEGIN IMMEDIATE")
            return self.db

        def __exit__(self, kind, value, trace):
            self.db.execute("COMMIT" if kind is None else "ROLLBACK")
            return False

    def transaction(self):
        return Scores._Transaction(self.db)

    def user_key(self, user_id):
        # The identifier is the player's key: only a keyed hash of it is kept.
        return hmac.new(self.key, user_id.encode("ascii"), hashlib.sha256).hexdigest()

    def _player(self, db, user_id):
        return db.execute("SELECT id, name, score, scored FROM players WHERE user_key = ?",
                          (self.user_key(user_id),)).fetchone()

    @staticmethod
    def _rank(db, score, scored):
        better = db.execute(
            "SELECT COUNT(*) FROM players WHERE score > ? OR (score = ? AND scored < ?)",
            (score, score, scored)).fetchone()[0]
        return better + 1

    @staticmethod
    def _free_name(db, name):
        for n in range(1, 100000):
            suffix = str(n)
            candidate = name[:15 - len(suffix)] + suffix
            if db.execute("SELECT 1 FROM players WHERE name = ?", (candidate,)).fetchone() is None:
                return candidate
        return ""

    def register(self, user_id, name):
        with self.lock, self.transaction() as db:
            player = self._player(db, user_id)
            if name == "":
                if player is None:
                    return ("e", NEW_PLAYER)
                return ("s", "0", player[1])
            if not NAME_PATTERN.fullmatch(name):
                return ("e", BAD_NAME)
            holder = db.execute("SELECT id FROM players WHERE name = ?", (name,)).fetchone()
            if holder is not None and (player is None or holder[0] != player[0]):
                return ("e", NAME_TAKEN, name, self._free_name(db, name))
            if player is None:
                db.execute("INSERT INTO players (user_key, name) VALUES (?, ?)", (self.user_key(user_id), name))
            elif player[1] != name:
                db.execute("UPDATE players SET name = ? WHERE id = ?", (name, player[0]))
            return ("s", "0", name)

    def submit(self, user_id, score):
        with self.lock, self.transaction() as db:
            player = self._player(db, user_id)
            if player is None:
                return ("e", UNKNOWN_PLAYER)
            _, _, best, scored = player
            if best is None or score > best:
                scored = (db.execute("SELECT COALESCE(MAX(scored), 0) FROM players").fetchone()[0]) + 1
                db.execute("UPDATE players SET score = ?, scored = ? WHERE id = ?", (score, scored, player[0]))
                best = score
            return ("s", "r", self._rank(db, best, scored))

    def _rows(self, db, first_rank, count):
        rows = db.execute(
            "SELECT name, score FROM players WHERE score IS NOT NULL ORDER BY score DESC, scored ASC LIMIT ? OFFSET ?",
            (count, first_rank - 1)).fetchall()
        out = []
        for i, (name, score) in enumerate(rows):
            out += [first_rank + i, name, score]
        return out

    def top_list(self, user_id, count):
        with self.lock:
            db = self.db
            player = self._player(db, user_id)
            if player is None:
                return ("e", UNKNOWN_PLAYER)
            if player[2] is None:
                own = ["n"]
            else:
                own = ["y", self._rank(db, player[2], player[3]), player[1], player[2]]
            return tuple(["s"] + own + self._rows(db, 1, count))

    def around(self, user_id, reach):
        with self.lock:
            db = self.db
            player = self._player(db, user_id)
            if player is None:
                return ("e", UNKNOWN_PLAYER)
            rank = 1 if player[2] is None else self._rank(db, player[2], player[3])
            first = max(1, rank - reach)
            return tuple(["s"] + self._rows(db, first, rank + reach - first + 1))


def reply_line(kind, parts):
    return "|".join(str(p) for p in ["f", kind, 1] + list(parts)) + "|\r\n"


class Service(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def __init__(self, address, scores, settings, quiet, test_shapes):
        self.scores = scores
        self.game_id, self.path, _, alphabet = settings
        self.values = {c: i for i, c in enumerate(alphabet)}
        self.quiet = quiet
        self.test_shapes = test_shapes
        self.connections = 0
        self.count_requests = 0
        self.count_lock = threading.Lock()
        self.log_lock = threading.Lock()
        super().__init__(address, Handler)

    def process_request(self, request, client_address):
        with self.count_lock:
            self.connections += 1
        super().process_request(request, client_address)

    def handle_error(self, request, client_address):
        # The default prints a traceback, whose values may hold a query.
        kind = sys.exc_info()[0]
        self.log(f"a connection ended with {kind.__name__ if kind else 'an error'}")

    def log(self, text):
        if not self.quiet:
            with self.log_lock:
                sys.stderr.write(f"{time.strftime('%H:%M:%S')} {text}\n")
                sys.stderr.flush()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "OstravelScores/1"
    timeout = CONNECTION_IDLE_SECONDS
    wbufsize = -1  # a response's head and body leave in one write, flushed after each request

    # http.server logs the request line, which carries the query: nothing
    # of it reaches our log.
    def log_message(self, format, *args):
        pass

    def log_error(self, format, *args):
        code = args[0] if args and isinstance(args[0], int) else "?"
        self.server.log(f"refused a request: HTTP {code}")

    def send_body(self, status, body, close=False):
        data = body.encode("ascii")
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=us-ascii")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        if close:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(data)

    def answer(self, query):
        """The HTTP status and reply line for a query, after any change is committed."""
        kind = -1
        try:
            parameters = {}
            for item in query.split("&"):
                key, equals, value = item.partition("=")
                if not equals or key in parameters or key not in ("b", "v"):
                    raise Malformed("not the parameters of a request")
                parameters[key] = value
            if "b" not in parameters or len(parameters["b"]) > MAX_ENCODED:
                raise Malformed("no field string, or one too long")
            kind, fields, numbers = parse_fields(decode_query(parameters["b"], self.server.values))
        except Malformed:
            self.server.log(f"refused a malformed {KIND_NAMES.get(kind, 'request')}")
            return 400, reply_line(kind, ["e", MALFORMED])
        if numbers["i"] != self.server.game_id:
            outcome = ("e", WRONG_GAME)
        elif kind == 11:
            outcome = self.server.scores.register(fields["u"], fields["n"])
        elif kind == 0:
            outcome = self.server.scores.submit(fields["u"], numbers["s"])
        elif kind == 12:
            if not 1 <= numbers["p"] <= MAX_TOP_ROWS:
                return 400, reply_line(kind, ["e", MALFORMED])
            outcome = self.server.scores.top_list(fields["u"], numbers["p"])
        else:
            if not 0 <= numbers["p"] <= MAX_AROUND:
                return 400, reply_line(kind, ["e", MALFORMED])
            outcome = self.server.scores.around(fields["u"], numbers["p"])
        said = "success" if outcome[0] == "s" else f"code {outcome[1]}"
        self.server.log(f"{KIND_NAMES[kind]}: {said}")
        return 200, reply_line(kind, outcome)

    def do_GET(self):
        if len(self.path) > MAX_TARGET:
            self.server.log("refused a request: too long")
            self.send_body(414, reply_line(-1, ["e", MALFORMED]), close=True)
            return
        target, _, query = self.path.partition("?")
        if target == self.server.path:
            try:
                status, line = self.answer(query)
            except sqlite3.Error as error:
                # Nothing was committed: the game shows its message and may ask again.
                self.server.log(f"database error: {type(error).__name__}")
                self.send_body(503, reply_line(-1, ["e", UNAVAILABLE]), close=True)
                return
            self.send_body(status, line)
        elif self.server.test_shapes and target.startswith("/test/"):
            self.test_shape(target[len("/test/"):], query)
        else:
            self.send_body(404, "not here\r\n")

    # ---- Answers of every bad shape, for the game's tests (--test-shapes) ----

    def raw(self, data):
        self.wfile.write(data)
        self.wfile.flush()

    def wait_for_close(self, seconds):
        self.connection.settimeout(seconds)
        try:
            while self.connection.recv(1024):
                pass
        except OSError:
            pass
        self.close_connection = True

    def test_shape(self, shape, query):
        if shape == "count":
            # The connections taken so far, those that asked for the count not counted.
            with self.server.count_lock:
                self.server.count_requests += 1
                count = self.server.connections - self.server.count_requests
            self.send_body(200, f"{count}\r\n")
            return
        status, line = self.answer(query)
        body = line.encode("ascii")
        kind = -1
        try:
            kind = parse_fields(decode_query(query.partition("b=")[2].partition("&")[0], self.server.values))[0]
        except Malformed:
            pass
        head = lambda extra: (f"HTTP/1.1 {status} OK\r\n" + extra + "\r\n").encode("ascii")
        self.close_connection = True
        if shape == "chunked":
            third = max(1, len(body) // 3)
            pieces = [body[:third], body[third:2 * third], body[2 * third:]]
            out = head("Transfer-Encoding: chunked\r\n")
            for piece in pieces:
                if piece:
                    out += b"%x;note=piece\r\n" % len(piece) + piece + b"\r\n"
            self.raw(out + b"0\r\n\r\n")
            self.wait_for_close(TEST_SHAPE_SECONDS)
        elif shape == "keepalive":
            self.raw(head(f"Content-Length: {len(body)}\r\nConnection: keep-alive\r\n") + body)
            self.wait_for_close(TEST_SHAPE_SECONDS)
        elif shape == "close":
            self.raw(f"HTTP/1.0 {status} OK\r\nContent-Type: text/plain\r\n\r\n".encode("ascii") + body)
        elif shape == "smallwrites":
            self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            for byte in head(f"Content-Length: {len(body)}\r\n") + body:
                self.raw(bytes([byte]))
                time.sleep(0.001)
        elif shape == "multiline":
            text = b"notice: the ranking is busy today\r\n" + body
            self.raw(head(f"Content-Length: {len(text)}\r\n") + text)
        elif shape == "interim":
            self.raw(b"HTTP/1.1 100 Continue\r\n\r\n" + head(f"Content-Length: {len(body)}\r\n") + body)
        elif shape == "cut-headers":
            self.raw(b"HTTP/1.1 200 OK\r\nContent-Le")
        elif shape == "cut-body":
            self.raw(head(f"Content-Length: {len(body) + 20}\r\n") + body)
        elif shape == "cut-chunked":
            self.raw(head("Transfer-Encoding: chunked\r\n") + b"%x\r\n" % len(body) + body + b"\r\n")
        elif shape == "oversize":
            filler = b"f|12|1|s|n|" + b"1|AAAA|1|" * 30000
            self.raw(head(f"Content-Length: {len(filler)}\r\n"))
            try:
                self.raw(filler)
            except OSError:
                pass
        elif shape == "oversize-close":
            try:
                self.raw(b"HTTP/1.0 200 OK\r\n\r\n" + b"f|12|1|s|n|" + b"1|AAAA|1|" * 30000)
            except OSError:
                pass
        elif shape == "silent":
            self.wait_for_close(TEST_SHAPE_SECONDS)
        elif shape == "trickle":
            try:
                self.raw(b"HTTP/1.1 200 OK\r\n")
                end = time.monotonic() + TEST_SHAPE_SECONDS
                while time.monotonic() < end:
                    self.raw(b"X")
                    time.sleep(0.05)
            except OSError:
                pass
        elif shape in ("status404", "status500"):
            code = int(shape[-3:])
            self.raw(f"HTTP/1.1 {code} Trouble\r\nContent-Length: {len(body)}\r\n\r\n".encode("ascii") + body)
        elif shape == "e0":
            line = reply_line(kind, ["e", 0]).encode("ascii")
            self.raw(head(f"Content-Length: {len(line)}\r\n") + line)
        else:
            self.send_body(404, "no such shape\r\n", close=True)


def main():
    settings = read_settings(SETTINGS_FILE)
    parser = argparse.ArgumentParser(description="Ostravel's online score service.")
    parser.add_argument("--port", type=int, default=settings[2],
                        help=f"the port to listen on (default {settings[2]}; 0 for any free port)")
    parser.add_argument("--bind", default="127.0.0.1", help="the address to listen on (default 127.0.0.1)")
    parser.add_argument("--db", default=str(HERE / "scores.db"),
                        help="the database file (default scores.db beside this script)")
    parser.add_argument("--quiet", action="store_true", help="log nothing but the start")
    parser.add_argument("--test-shapes", action="store_true",
                        help="for the game's tests only: also answer under /test/<shape> with replies of bad shapes")
    args = parser.parse_args()
    if not 0 <= args.port <= 65535:
        parser.error("the port is 0 to 65535")

    scores = Scores(Path(args.db))
    service = Service((args.bind, args.port), scores, settings, args.quiet, args.test_shapes)
    host, port = service.server_address[:2]
    print(f"score service: listening on {host}:{port}", flush=True)
    sys.stderr.write(f"score service: path {settings[1]}, database {args.db}\n")
    sys.stderr.flush()
    try:
        service.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        service.server_close()
        scores.close()


if __name__ == "__main__":
    main()
