/*
 * Checks move announcements at two levels: the sound ids computed for a move on a given board, and
 * the waves actually recorded once a running sound thread has worked through its requests and
 * ended.
 */
#include "game/sound_thread.h"

#include <gtest/gtest.h>

#include "tests/engine/test_position.h"

namespace {

std::vector<std::uint32_t> PlayedWaves()
{
    std::vector<std::uint32_t> ids;
    for (const platform::PlayedSound& s : platform::PlayedSounds())
        if (s.kind == platform::PlayedSound::Kind::Wave)
            ids.push_back(s.id);
    return ids;
}

}  // namespace

TEST(SoundThreadTest, AnnouncementOrder)
{
    // Squares count from a1 = 0 along each rank: e2 is 12 and e4 is 28, giving 1012 and 1128. The
    // capture puts 999 and 1509 before its target square, and a null move gives no ids.
    struct Case {
        const char* fen;
        Move move;
        std::vector<int> ids;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", M("e2", "e4"),
            {997, 1501, 1012, 1128}},
        {"rnbqkbnr/pppppppp/5P2/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", M("g8", "f6"),
            {998, 1502, 1062, 999, 1509, 1145}},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", NullMove, {}},
    };
    for (const Case& c : cases) {
        Board board = FromFen(c.fen);
        EXPECT_EQ(AnnouncementIds(ExtendedMove(board, c.move)), c.ids) << c.fen;
    }
}

TEST(SoundThreadTest, PlaysOnlyTheShippedSoundsInOrderAndQuitsAtExit)
{
    platform::SetAudioMode(platform::AudioMode::Recording);
    platform::ClearPlayedSounds();
    Board board;
    {
        // The inner scope ends the thread before the recording is read; reading earlier would race
        // with playback.
        SoundThread thread;
        ASSERT_TRUE(thread.Start());
        SetCurrentSoundThread(&thread);
        ExtendedMove e4(board, M("e2", "e4"));
        AnnounceMove(e4);
        // Black's move must be built on the board after e4, so that its announcement starts with
        // 998.
        MakeMove(board, ReversibleMove(board, e4));
        AnnounceMove(ExtendedMove(board, M("e7", "e5")));
        PlaySoundRequest(5);  // no such sound
    }
    // The thread was joined: everything posted has been played, and no thread is left.
    EXPECT_EQ(PlayedWaves(), (std::vector<std::uint32_t>{997, 998}));
    EXPECT_EQ(CurrentSoundThread(), nullptr);
    // With no current thread the request is dropped, so the count stays at two.
    PlaySoundRequest(997);
    EXPECT_EQ(PlayedWaves().size(), 2u);
}
