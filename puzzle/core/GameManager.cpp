/*
 * Keeps the current level, coin count and play state, and drives the board, tray and win view from
 * them. OnCreate restores the saved numbers, OnStart then builds the board and tray, and
 * OnLevelLoaded marks the level as running. SetLevelComplete ends it, and a new OnLevelLoaded call
 * is needed before another win can be shown. Coin changes made by adding or spending pass through
 * SetCoin, which clamps, saves and raises the event.
 */
#include "puzzle/core/GameManager.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "puzzle/core/BoardManager.h"
#include "puzzle/core/GameConfig.h"
#include "puzzle/core/TrayManager.h"
#include "puzzle/ui/UIManager.h"

#include <algorithm>
#include <climits>

namespace Tessary {

namespace {} // namespace

GameManager* GameManager::Instance() {
    return engine::Singleton<GameManager>::Get();
}

void GameManager::SetInstance(GameManager* manager) {
    engine::Singleton<GameManager>::Set(manager);
}

void GameManager::Fields(engine::FieldTable& t) {
    t.Add("currentState", currentState);
    t.Add("boardManager", boardManager);
    t.Add("uiManager", uiManager);
    t.Add("gameConfig", gameConfig);
    t.Add("testMode", testMode);
    t.Add("testLevelIndex", testLevelIndex);
    t.Add("firstLevelIndex", firstLevelIndex);
    t.Add("defaultCoin", defaultCoin);
}

BoardManager* GameManager::GetBoardManager() const {
    return boardManager.Get();
}

UIManager* GameManager::GetUIManager() const {
    return uiManager.Get();
}

BasePanel* GameManager::GetCoinView() const {
    UIManager* ui = uiManager.Get();
    return ui ? ui->GetCoinView() : nullptr;
}

BasePanel* GameManager::GetGameView() const {
    UIManager* ui = uiManager.Get();
    return ui ? ui->GetGameView() : nullptr;
}

void GameManager::OnCreate() {
    // A duplicate leaves before it reads any saved values, and _inert makes OnStart return as
    // well, so the level is not set up twice.
    if (!engine::Singleton<GameManager>::ClaimForApp(this)) {
        _inert = true;
        return;
    }

    // The inner max guards the authored default, the outer one the saved value: with nothing saved
    // and defaultCoin at -5, the count starts at 0.
    _currentCoin = std::max(engine::Prefs::GetInt(CoinKey, std::max(defaultCoin, 0)), 0);
    OnCoinChanged.Raise(_currentCoin);

    // No level event is raised here; OnStart does that through OnLevelLoaded once the board has
    // been set up.
    int level = testMode ? testLevelIndex : engine::Prefs::GetInt(LevelKey, std::max(firstLevelIndex, 1));
    _currentLevelIndex = std::max(level, 1);

    if (!boardManager)
        boardManager = engine::FindObjectOfType<BoardManager>();
    if (!uiManager)
        uiManager = engine::FindObjectOfType<UIManager>();
    engine::Time::SetTargetFrameRate(60);
}

void GameManager::OnStart() {
    if (_inert)
        return;
    // Second chance for a board that could not be found yet during OnCreate.
    if (!boardManager)
        boardManager = engine::FindObjectOfType<BoardManager>();
    if (BoardManager* board = boardManager.Get()) {
        board->InitForCurrentLevel();
        if (TrayManager* tray = board->GetTrayManager()) {
            tray->ApplyGameConfig();
            tray->GenerateSlots();
        }
    }
    // Runs even without a board, so the level number is still recorded and announced.
    OnLevelLoaded(_currentLevelIndex);
}

void GameManager::OnDestroy() {
    engine::Singleton<GameManager>::Release(this);
}

void GameManager::SetLevelComplete() {
    if (_isWinTriggered) {
        engine::Log::Warning("[GameManager] GameWin already triggered, skipping duplicate call.");
        return;
    }
    // State and flag are set before the view is shown, so a nested call made during Show stops at
    // the check above.
    currentState = State::LEVEL_COMPLETE;
    _isWinTriggered = true;
    engine::Log::Info("[GameManager] Level complete!");

    if (!uiManager) {
        engine::Log::Warning("[GameManager] UIManager is null, trying to find it...");
        uiManager = engine::FindObjectOfType<UIManager>();
    }
    UIManager* ui = uiManager.Get();
    if (!ui) {
        engine::Log::Error("[GameManager] UIManager not found! Cannot show GameWin popup.");
        // Clearing the flag lets a later call try again. The state stays LEVEL_COMPLETE, so
        // SetPlaying and SetPause have no effect meanwhile.
        _isWinTriggered = false;
        return;
    }
    engine::Log::Info("[GameManager] Showing GameWin popup immediately");
    ui->Show(ViewId::GameWin);
    engine::Log::Info("[GameManager] GameWin popup shown, flag will be reset on next level load");
}

void GameManager::SetPlaying() {
    if (currentState != State::LEVEL_COMPLETE)
        currentState = State::PLAYING;
}

void GameManager::SetPause() {
    if (currentState != State::LEVEL_COMPLETE)
        currentState = State::PAUSE;
}

void GameManager::OnLevelLoaded(int levelIndex) {
    _currentLevelIndex = std::max(levelIndex, 1);
    if (!testMode) {
        engine::Prefs::SetInt(LevelKey, _currentLevelIndex);
        engine::Prefs::Save();
    }
    // Assigned directly because SetPlaying refuses to leave LEVEL_COMPLETE, which is the state
    // after a won level.
    currentState = State::PLAYING;
    if (_isWinTriggered)
        engine::Log::Warning("[GameManager] Win flag still set; force-resetting it for the new level.");
    _isWinTriggered = false;
    // Raised last, so listeners already see the new number, the PLAYING state and a cleared win
    // flag.
    OnLevelIndexChanged.Raise(_currentLevelIndex);
}

void GameManager::CleanBoardAndTray() {
    BoardManager* board = boardManager.Get();
    if (!board)
        return;
    board->CleanBoardForNewLevel();
    if (TrayManager* tray = board->GetTrayManager()) {
        tray->rows = 1;
        tray->GenerateSlots();
    }
}

// Test mode returns the same test level again. Otherwise level 7 gives 8, and the saturating add
// avoids overflow at the largest int.
int GameManager::GetNextLevelIndex() const {
    int next = testMode ? testLevelIndex : engine::SaturatingAdd(_currentLevelIndex, 1);
    return std::max(next, 1);
}

int GameManager::GetLevelDataIndex() const {
    // The test index names the data file directly, without the offset used below: test level 2
    // means file 2.
    if (testMode)
        return std::max(testLevelIndex, 1);
    if (_currentLevelIndex <= 1)
        return 1;
    // Level 2 maps to file 100 and level 3 to file 101, so files 2 to 99 are reached only in test
    // mode.
    return engine::SaturatingAdd(_currentLevelIndex, 98);
}

void GameManager::SetCoin(int coin) {
    coin = std::max(coin, 0);
    if (coin == _currentCoin) {
        OnCoinChanged.Raise(coin);
        return;
    }
    _currentCoin = coin;
    engine::Prefs::SetInt(CoinKey, coin);
    engine::Prefs::Save();
    OnCoinChanged.Raise(_currentCoin);
}

void GameManager::AddCoin(int amount) {
    // Zero and negative amounts are ignored without an event, so this call cannot take coins away.
    if (amount > 0)
        SetCoin(engine::SaturatingAdd(_currentCoin, amount));
}

bool GameManager::TrySpendCoin(int amount) {
    if (amount <= 0)
        return true;
    if (_currentCoin < amount)
        return false;
    // The check above keeps the difference at 0 or more. With 50 coins, a price of 30 leaves 20,
    // while a price of 60 returns false and changes nothing.
    SetCoin(_currentCoin - amount);
    return true;
}

void GameManager::NotifyCoinChanged() {
    OnCoinChanged.Raise(_currentCoin);
}
} // namespace Tessary
