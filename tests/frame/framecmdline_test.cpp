#include "frame/core/framecmdline.h"
#include "platform/base/recovery.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

namespace FrameCmdLineTest {

TEST(FrameCommandLine, SafeModePromptFollowsTheRecoveryMode)
{
    QelUiSetHeadless(true);
    const DWORD saved = QelGetRecoveryMode();
    QelSetRecoveryMode(QEL_RECOVERY_OFF);
    EXPECT_EQ(SafeModePrompt(7), 7);
    QelSetRecoveryMode(QEL_RECOVERY_KEEP);
    EXPECT_EQ(SafeModePrompt(0), kFrameExceptionContinueExecution);
    EXPECT_EQ(QelGetRecoveryMode(), QEL_RECOVERY_KEEP);
    // Asked (headless: the default button, "Recover"): recover once.
    QelSetRecoveryMode(1);
    EXPECT_EQ(SafeModePrompt(0), kFrameExceptionContinueExecution);
    EXPECT_EQ(QelGetRecoveryMode(), QEL_RECOVERY_ONCE);
    QelSetRecoveryMode(saved);
}

} // namespace FrameCmdLineTest
