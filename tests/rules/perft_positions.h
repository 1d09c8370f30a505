#pragma once
// Positions with published perft counts. The last one is the well-known sixth
// test position; its counts are those of the position with a black bishop on g4.

#include <cstdint>

struct PerftPosition {
    const char* fen;
    std::uint64_t nodes[8];  // by depth 1.., 0 ends
};

inline constexpr PerftPosition PerftPositions[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        {20, 400, 8902, 197281, 4865609, 119060324}},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        {48, 2039, 97862, 4085603, 193690690}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        {14, 191, 2812, 43238, 674624, 11030083, 178633661}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        {6, 264, 9467, 422333, 15833292}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        {44, 1486, 62379, 2103487, 89941194}},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        {46, 2079, 89890, 3894594, 164075551}},
};

// Positions with more promoted pieces than the original set has of a kind, with
// the square they crowd: four rooks (after a move), eight knights, eight queens,
// four bishops and four rooks, and pawns of both sides about to promote. No
// published counts fit them; the tests count them a second way (plain_perft.h).
struct CrowdedPosition {
    const char* fen;
    int depth;  // what the tests walk (one less with the board recounted at every step)
};

inline constexpr CrowdedPosition CrowdedPositions[] = {
    {"4k3/8/8/8/8/5R2/5RR1/3K1R2 w - - 0 1", 5},
    {"8/8/2N5/8/1N2k3/5R2/5RR1/3K1R2 w - - 0 1", 5},
    {"7k/8/2N1N3/1N3N2/8/1N3N2/1pN1N3/7K b - - 0 1", 4},
    {"4k3/8/1Q6/8/3Q4/Q7/Q4Q2/QQQ4K w - - 0 1", 5},
    {"B1r1k3/1P5B/8/8/8/r6r/5Kp1/1Br4B w - - 0 1", 3},
    {"n1n1k3/PPP5/8/8/8/8/ppp5/N1N1K3 w - - 0 1", 4},
};
