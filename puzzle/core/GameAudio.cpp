/*
 * The play calls differ only in the GameConfig clip member they name; Play applies that member
 * pointer to the current config and passes the clip on. Config and audio object are looked up on
 * every call, so neither is cached here.
 */
#include "puzzle/core/GameAudio.h"

#include "engine/core/Singleton.h"
#include "puzzle/core/GameConfig.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/core/SoundEffects.h"

namespace Tessary {

GameConfig* GameAudio::Config() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->GetGameConfig() : nullptr;
}

void GameAudio::Play(ClipField clip) {
    GameConfig* config = Config();
    // The config test comes first because applying a member pointer to a null config is undefined.
    if (!config || !(config->*clip))
        return;
    if (SoundEffects* audio = engine::Provided<SoundEffects>::Get())
        audio->PlaySfx(config->*clip, 1.0f);
}

void GameAudio::PlayClickGem() {
    Play(&GameConfig::clickGem);
}
void GameAudio::PlayMoveGem() {
    Play(&GameConfig::moveGem);
}
void GameAudio::PlayGemStop() {
    Play(&GameConfig::gemStop);
}
void GameAudio::PlayGemCollapse() {
    Play(&GameConfig::gemCollapse);
}
void GameAudio::PlayFlyCoin() {
    Play(&GameConfig::flyCoin);
}
void GameAudio::PlayUiButtonClick() {
    Play(&GameConfig::uiButtonClick);
}
void GameAudio::PlayWinGame() {
    Play(&GameConfig::winGame);
}

} // namespace Tessary
