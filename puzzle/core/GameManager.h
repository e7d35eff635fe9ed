// Tessary::GameManager — the puzzle's game state: playing, paused or level complete; the level number
// and the coins (both saved at once in the key-value store); starts the first level and opens the win
// view when the board reports a won level.
//
// A singleton that survives scene loads: the first one created wins, a later one destroys itself.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldTable.h"

#include <cstdint>
#include <memory>

namespace Tessary {

class BasePanel;
class BoardManager;
class GameConfig;
class UIManager;

class GameManager : public engine::Component {
public:
    enum class State : std::int32_t { PLAYING = 0, PAUSE = 1, LEVEL_COMPLETE = 2 };

    static constexpr const char* CoinKey = "game_coin";
    static constexpr const char* LevelKey = "game_level";

    static GameManager* Instance();
    static void SetInstance(GameManager* manager);

    // ---- authored ------------------------------------------------------------------------------------
    State currentState = State::PLAYING;
    engine::Ref<BoardManager> boardManager; // unset: found in the scene
    engine::Ref<UIManager> uiManager;       // unset: found in the scene
    std::shared_ptr<GameConfig> gameConfig;
    bool testMode = false; // play testLevelIndex and save no level progress
    int testLevelIndex = 1;
    int firstLevelIndex = 1; // when no level is saved
    int defaultCoin = 0;     // when no coins are saved

    void Fields(engine::FieldTable& t) override;

    // ---- readable state ------------------------------------------------------------------------------
    State CurrentState() const { return currentState; }
    Tessary::BoardManager* GetBoardManager() const;
    Tessary::UIManager* GetUIManager() const;
    GameConfig* GetGameConfig() const { return gameConfig.get(); }
    bool TestMode() const { return testMode; }
    BasePanel* GetCoinView() const; // the view manager's coin view, none without one
    BasePanel* GetGameView() const; // the view manager's game view
    int CurrentLevelIndex() const { return _currentLevelIndex; }
    void SetCurrentLevelIndex(int level) { _currentLevelIndex = level < 1 ? 1 : level; }
    int CurrentCoin() const { return _currentCoin; }
    void SetCurrentCoin(int coin) { _currentCoin = coin < 0 ? 0 : coin; }

    // ---- events (raised inside the call that changes the value) ----------------------------------------
    engine::Event<int> OnCoinChanged;
    engine::Event<int> OnLevelIndexChanged;

    // ---- level flow ----------------------------------------------------------------------------------
    void SetLevelComplete(); // the board: every block is back and collapsed; opens the win view
    void SetPlaying();       // neither changes LEVEL_COMPLETE
    void SetPause();
    void OnLevelLoaded(int levelIndex); // makes it current (saved unless in test mode), PLAYING
    void CleanBoardAndTray();           // clears the board; the tray back to one row
    int GetNextLevelIndex() const;
    int GetLevelDataIndex() const; // the level file: 1 for level 1, level + 98 from level 2 on

    // ---- coins (every change is saved and raised) --------------------------------------------------------
    void SetCoin(int coin); // the same value again only raises OnCoinChanged
    void AddCoin(int amount);
    bool TrySpendCoin(int amount); // true without change for amounts of 0 or less
    void NotifyCoinChanged();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    bool _inert = false; // a duplicate waiting for its destruction
    bool _isWinTriggered = false;
    int _currentLevelIndex = 1;
    int _currentCoin = 0;
};

} // namespace Tessary

template <> struct engine::EnumNames<Tessary::GameManager::State> {
    static const std::vector<std::pair<Tessary::GameManager::State, const char*>>& Get() {
        using S = Tessary::GameManager::State;
        static const std::vector<std::pair<S, const char*>> names = {
            {S::PLAYING, "PLAYING"}, {S::PAUSE, "PAUSE"}, {S::LEVEL_COMPLETE, "LEVEL_COMPLETE"}};
        return names;
    }
};
