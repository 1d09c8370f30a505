#!/usr/bin/env python3
"""Plays a match between two chess engines and prints the score with an Elo estimate.

Engines are given as PROTOCOL:COMMAND[:OPTION=VALUE;OPTION=VALUE...], PROTOCOL uci or
xboard, for example

    uci:build/engine/console/velmar:Search=strong;OwnBook=false
    uci:/usr/games/stockfish:UCI_LimitStrength=true;UCI_Elo=1800;Threads=1;Hash=16
    xboard:/usr/games/fairymax

Every opening of openings.txt is played twice, each engine White once, until the
number of games is reached. A UCI engine gets a fixed time per move (or, with
--nodes, a fixed number of nodes, which makes a match independent of the load of
the machine); an xboard engine a clock of 40 moves in 40 times that, which is the
same time on average.
The rules (legal moves, mate, stalemate, the fifty-move rule) come from a referee:
a UCI engine that answers "go perft 1" and "d" with a Fen line and a Checkers
line, as the one given with --referee does. A move not among the legal ones loses
the game and is reported. Every finished game is appended to the log as one JSON
line; run with the same log again and those games are counted, not replayed.
"""

import argparse
import json
import math
import os
import queue
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MAX_PLIES = 400


class Engine:
    def __init__(self, spec, name):
        protocol, _, rest = spec.partition(":")
        command, _, options = rest.partition(":")
        self.protocol = protocol
        self.name = name
        self.options = [o.split("=", 1) for o in options.split(";") if o]
        self.process = subprocess.Popen(
            [command], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.usermove = False
        if protocol == "uci":
            self.send("uci")
            self.wait_for("uciok")
            for name_, value in self.options:
                self.send(f"setoption name {name_} value {value}")
        else:
            self.send("xboard")
            self.send("protover 2")
            deadline = time.time() + 3
            while time.time() < deadline:
                line = self.read(deadline - time.time())
                if line is None:
                    break
                if line.startswith("feature"):
                    if "usermove=1" in line:
                        self.usermove = True
                    if "done=1" in line:
                        break
            self.send("easy")
        self.ready()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())
        self.lines.put(None)

    def send(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()

    def read(self, timeout):
        try:
            line = self.lines.get(timeout=max(timeout, 0.001))
        except queue.Empty:
            return None
        if line is None:
            raise RuntimeError(f"{self.name} ended")
        return line

    def wait_for(self, prefix, timeout=30):
        deadline = time.time() + timeout
        while True:
            line = self.read(deadline - time.time())
            if line is None:
                raise RuntimeError(f"{self.name}: no {prefix}")
            if line.startswith(prefix):
                return line

    def ready(self):
        if self.protocol == "uci":
            self.send("isready")
            self.wait_for("readyok")
        else:
            self.send("ping 1")
            self.wait_for("pong")

    def new_game(self):
        if self.protocol == "uci":
            self.send("ucinewgame")
        else:
            self.send("new")
            self.send("force")
        self.ready()

    def play(self, moves, move_ms, clock_cs, nodes=0):
        """The engine's move after moves (from the start position)."""
        if self.protocol == "uci":
            self.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
            self.send(f"go nodes {nodes}" if nodes else f"go movetime {move_ms}")
            return self.wait_for("bestmove", 60).split()[1]
        # xboard: the moves not yet told, then go with the clocks.
        for move in moves[self.told:]:
            self.send(("usermove " if self.usermove else "") + move)
        self.told = len(moves)
        self.send(f"time {clock_cs[0]}")
        self.send(f"otim {clock_cs[1]}")
        self.send("go")
        line = self.wait_for("move", 60)
        self.send("force")
        self.told += 1
        return line.split()[1]

    def quit(self):
        try:
            self.send("quit")
            self.process.wait(5)
        except Exception:
            self.process.kill()


class Referee:
    def __init__(self, command):
        self.engine = Engine("uci:" + command, "referee")

    def state(self, moves):
        """(legal moves, in check, fen) after moves."""
        e = self.engine
        e.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        e.send("d")
        fen = e.wait_for("Fen:")[5:]
        checkers = e.wait_for("Checkers:")[9:].strip()
        e.send("go perft 1")
        legal = []
        while True:
            line = e.wait_for("")
            if line.startswith("Nodes searched"):
                break
            if ":" in line:
                legal.append(line.split(":")[0])
        return legal, bool(checkers), fen


def dead_material(fen):
    pieces = [c for c in fen.split()[0] if c.isalpha() and c not in "kK"]
    return not pieces or (len(pieces) == 1 and pieces[0] in "nNbB")


def play_game(specs, names, opening, white, move_ms, referee_command, nodes=0):
    """Plays one game; white is 0 or 1, the index of the engine with White."""
    engines = [Engine(specs[i], names[i]) for i in (0, 1)]
    referee = Referee(referee_command)
    moves = list(opening)
    seen = {}
    result, reason = None, None
    clock = [move_ms * 40 // 10, move_ms * 40 // 10]  # centiseconds, per side to move
    left = [40, 40]
    try:
        for e in engines:
            e.new_game()
            e.told = 0
            if e.protocol == "xboard":
                e.send(f"level 40 0:{move_ms * 40 // 1000:02d} 0")
        while result is None:
            legal, in_check, fen = referee.state(moves)
            key = " ".join(fen.split()[:4])
            seen[key] = seen.get(key, 0) + 1
            side = len(moves) % 2  # 0: White to move
            if not legal:
                result = ("0-1" if side == 0 else "1-0") if in_check else "1/2-1/2"
                reason = "mate" if in_check else "stalemate"
            elif seen[key] >= 3:
                result, reason = "1/2-1/2", "repetition"
            elif int(fen.split()[4]) >= 100:
                result, reason = "1/2-1/2", "fifty moves"
            elif dead_material(fen):
                result, reason = "1/2-1/2", "dead material"
            elif len(moves) >= MAX_PLIES:
                result, reason = "1/2-1/2", "move limit"
            if result is not None:
                break
            mover = engines[white if side == 0 else 1 - white]
            started = time.time()
            move = mover.play(moves, move_ms, (clock[side], clock[1 - side]), nodes)
            spent = int((time.time() - started) * 100)
            clock[side] -= spent
            left[side] -= 1
            if left[side] == 0:
                left[side] = 40
                clock[side] += move_ms * 40 // 10
            if move not in legal:
                result = "0-1" if side == 0 else "1-0"
                reason = f"illegal move {move} by {mover.name}"
                break
            moves.append(move)
    finally:
        for e in engines + [referee.engine]:
            e.quit()
    return {"white": names[white], "black": names[1 - white], "result": result,
            "reason": reason, "moves": " ".join(moves)}


def elo(score):
    score = min(max(score, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / score - 1)


def summary(games, first):
    wins = draws = losses = 0
    for g in games:
        if g["result"] == "1/2-1/2":
            draws += 1
        elif (g["result"] == "1-0") == (g["white"] == first):
            wins += 1
        else:
            losses += 1
    n = wins + draws + losses
    if n == 0:
        return "no games"
    score = (wins + draws / 2) / n
    # The 95% interval of the mean score per game, turned into Elo.
    variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 +
                losses * score ** 2) / n
    margin = 1.96 * math.sqrt(variance / n)
    return (f"{first}: +{wins} ={draws} -{losses} of {n}, score {score:.3f}, "
            f"Elo {elo(score):+.0f} (95%: {elo(score - margin):+.0f} .. {elo(score + margin):+.0f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("engine1")
    parser.add_argument("engine2")
    parser.add_argument("--name1", default="first")
    parser.add_argument("--name2", default="second")
    parser.add_argument("--games", type=int, default=200)
    parser.add_argument("--concurrency", type=int, default=6)
    parser.add_argument("--movetime", type=int, default=500, help="milliseconds a move")
    parser.add_argument("--nodes", type=int, default=0,
                        help="nodes a move for UCI engines, in place of the move time")
    parser.add_argument("--openings", default=os.path.join(HERE, "openings.txt"))
    parser.add_argument("--referee", default="/usr/games/stockfish")
    parser.add_argument("--log", required=True)
    args = parser.parse_args()

    openings = [line.split() for line in open(args.openings) if line.strip()
                and not line.startswith("#")]
    names = [args.name1, args.name2]
    games = []
    if os.path.exists(args.log):
        games = [json.loads(line) for line in open(args.log) if line.strip()]
    lock = threading.Lock()
    todo = queue.Queue()
    for index in range(len(games), args.games):
        todo.put(index)

    def worker():
        while True:
            try:
                index = todo.get_nowait()
            except queue.Empty:
                return
            opening = openings[(index // 2) % len(openings)]
            try:
                game = play_game([args.engine1, args.engine2], names, opening, index % 2,
                                 args.movetime, args.referee, args.nodes)
            except Exception as error:  # an engine that dies loses nothing here: report it
                print(f"game {index}: {error}", file=sys.stderr)
                continue
            game["index"] = index
            with lock:
                games.append(game)
                with open(args.log, "a") as log:
                    log.write(json.dumps(game) + "\n")
                print(f"game {index}: {game['white']} - {game['black']} {game['result']} "
                      f"({game['reason']})   {summary(games, args.name1)}", flush=True)

    threads = [threading.Thread(target=worker) for _ in range(args.concurrency)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print(summary(games, args.name1))


if __name__ == "__main__":
    main()
