#!/usr/bin/env python3
"""Labels the tuner's positions with a UCI engine's searched scores.

Reads lines "FEN;result" (the output of `pallomar_tune play`, result 1, 0.5 or 0
for White) and writes "FEN;result;score": score is the engine's score of its search
of NODES nodes, in centipawns for White (a mate counts as 3000). Several engine
processes (one thread and 16 MB of table each) share the work; the output keeps the
input's order and leaves out a line that is not a position and a position the
engine gave no score for (an engine that ends on one is started again).

    tools/tune/label.py ENGINE NODES PROCESSES IN OUT

`tools/tune/blend.py` turns the scores into the targets the tuner fits.
"""

import multiprocessing
import subprocess
import sys

CHUNK = 2000
MATE_SCORE = 3000


class Engine:
    def __init__(self, command):
        self.process = subprocess.Popen(
            [command], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1
        )
        self.send("uci")
        self.send("setoption name Threads value 1")
        self.send("setoption name Hash value 16")
        self.send("isready")
        while self.process.stdout.readline().strip() != "readyok":
            pass

    def send(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()

    # The score of the last iteration for the side to move; None if the engine
    # gave none or ended (an engine may crash on a position it finds broken).
    def score(self, fen, nodes):
        self.send("position fen " + fen)
        self.send("go nodes %d" % nodes)
        score = None
        while True:
            reply = self.process.stdout.readline()
            if not reply:
                return None
            if reply.startswith("bestmove"):
                return score
            words = reply.split()
            if "score" in words:
                i = words.index("score")
                if words[i + 1] == "cp":
                    score = int(words[i + 2])
                elif words[i + 1] == "mate":
                    score = MATE_SCORE if int(words[i + 2]) > 0 else -MATE_SCORE

    def alive(self):
        return self.process.poll() is None

    def close(self):
        try:
            self.send("quit")
        except BrokenPipeError:
            pass
        self.process.wait()


# The shape of a position line: eight ranks of eight squares, one king a side and a
# side to move. Given a broken one (two lines run together), an engine may stop
# scoring the positions after it and then end, so those are never sent.
def looks_like_fen(fen):
    fields = fen.split()
    if len(fields) < 2 or fields[1] not in ("w", "b"):
        return False
    ranks = fields[0].split("/")
    if len(ranks) != 8:
        return False
    for rank in ranks:
        squares = 0
        for c in rank:
            if c in "12345678":
                squares += int(c)
            elif c in "pnbrqkPNBRQK":
                squares += 1
            else:
                return False
        if squares != 8:
            return False
    return fields[0].count("K") == 1 and fields[0].count("k") == 1


def label_chunk(args):
    command, nodes, lines = args
    engine = Engine(command)
    out = []
    for n, line in enumerate(lines):
        fen, _, result = line.strip().rpartition(";")
        if not looks_like_fen(fen):
            print("not a position: " + line.strip(), file=sys.stderr, flush=True)
            continue
        if n % 200 == 0:
            engine.send("ucinewgame")
        try:
            score = engine.score(fen, nodes)
        except BrokenPipeError:
            score = None
        if not engine.alive():
            print("the engine ended on " + fen, file=sys.stderr, flush=True)
            engine.close()
            engine = Engine(command)
        if score is None:
            continue
        if fen.split()[1] == "b":
            score = -score
        out.append("%s;%s;%d\n" % (fen, result, score))
    engine.close()
    return out


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    engine, nodes, processes, source, target = sys.argv[1:]
    with open(source) as f:
        lines = f.readlines()
    jobs = [(engine, int(nodes), lines[i : i + CHUNK]) for i in range(0, len(lines), CHUNK)]
    with multiprocessing.Pool(int(processes)) as pool, open(target, "w") as out:
        for k, labelled in enumerate(pool.imap(label_chunk, jobs)):
            out.writelines(labelled)
            out.flush()
            print("%d of %d chunks" % (k + 1, len(jobs)), file=sys.stderr, flush=True)


if __name__ == "__main__":
    main()
