# Read by ctest after the discovered tests: the tests that play a whole course get a longer limit than
# the suite's 300 s (headless play-throughs under the sanitizers on a loaded machine, each course's in
# score mode), and so does the one that builds and starts every generated scene in turn.
# Course 1 loaded three times (start, restart, then the main menu) under the sanitizers: about 30 s alone,
# 104 s on a fully loaded machine.
set_tests_properties(test_shell.GameContentTest.ThePauseMenuRestartsTheCourseAndLeavesForTheMainMenu PROPERTIES TIMEOUT 600)
set_tests_properties(test_shell.GameContentTest.CourseNinePlaysThroughFromItsInputScriptInBothModes
                     test_shell.GameContentTest.CourseTenPlaysThroughFromItsInputScriptInBothModes PROPERTIES TIMEOUT 1200)
foreach(course 2 3 4 5 6 7 8)
  set_tests_properties("test_shell.Courses/CoursePlayTest.PlaysThroughToItsStoredResultsInBothModes/Course${course}  # GetParam() = course ${course}"
                       PROPERTIES TIMEOUT 1200)
endforeach()
# Course 8 plays some 6,100 frames a mode.
set_tests_properties("test_shell.Courses/CoursePlayTest.PlaysThroughToItsStoredResultsInBothModes/Course8  # GetParam() = course 8"
                     PROPERTIES TIMEOUT 1800)
# The kept plays (tests/Shell/SharedPlay.h), each played first by a test of its own as the fixture of the
# tests that read it: course 1 alone (some 3,970 frames on the small surface), the whole game (5,060 frames
# against the high-score service under the leak checker, a written frame every 50) and every generated
# scene in one run (kdata's build of their bundle is most of its time).
set_tests_properties(test_shell.SharedPlayTest.CourseOne PROPERTIES FIXTURES_SETUP course-one-play TIMEOUT 1200 COST 108)
set_tests_properties(test_shell.SharedPlayTest.WholeGame PROPERTIES FIXTURES_SETUP whole-game-play TIMEOUT 900 COST 400)
set_tests_properties(test_shell.SharedPlayTest.AllScenes PROPERTIES FIXTURES_SETUP all-scenes-play TIMEOUT 1500 COST 150)
set_tests_properties(test_shell.GameContentTest.EveryGeneratedSceneBuildsWithoutWarnings
                     test_shell.GameContentTest.AHeadlessRunLoadsEveryGeneratedScene
                     test_shell.GameContentTest.EveryCourseStartsWithItsPinsCollectablesAndLanesOnTheGround
                     PROPERTIES FIXTURES_REQUIRED all-scenes-play)
set_tests_properties(test_shell.GameContentTest.CourseOnePlaysThroughFromItsInputScript
                     PROPERTIES FIXTURES_REQUIRED "course-one-play;whole-game-play")
# The replay checks' course 1 bundle, built once for the replay tests' runs.
set_tests_properties(test_shell.SharedPlayTest.ReplayCourse PROPERTIES FIXTURES_SETUP replay-course COST 30)
set_tests_properties(test_shell.GameReplayTest.TheResultsStayWhenTheNextShotWaitEndsWithTheEndDelay
                     test_shell.GameReplayTest.AShotEndingAfterTheLastSectionPreparesNoNextShot
                     test_shell.GameReplayTest.ARestartBeforeTheNextShotStartsAFreshRun
                     test_shell.GameReplayTest.AHandicapEndsWhenItsPickupIsSwitchedOffWhileItRuns
                     test_shell.GameReplayTest.TheLauncherShowsItsFireButtonAndAimPictureWhileAiming
                     test_shell.GameReplayTest.AKillAtTheLoggedResultKeepsTheResult PROPERTIES FIXTURES_REQUIRED replay-course)
set_tests_properties(test_shell.GameFlowTest.TheGameGoesFromTheSplashThroughCourseOneBackToTheMenuWithTheResultInBothTables
                     PROPERTIES FIXTURES_REQUIRED whole-game-play)
set_tests_properties(test_shell.GameSoundTest.ACourseStartedFromTheMenuSoundsAsTheSameCourseAlone
                     PROPERTIES FIXTURES_REQUIRED "course-one-play;whole-game-play")
set_tests_properties(test_shell.GameFlowTest.TheGameGoesFromTheSplashThroughCourseOneBackToTheMenuWithTheResultInBothTables
                     PROPERTIES TIMEOUT 900)
set_tests_properties(test_shell.TimeModeFlowTest.CourseOnePlayedInTimeModeStoresItsTime
                     PROPERTIES TIMEOUT 900 FIXTURES_REQUIRED whole-game-play)
# Course 8's first shots played under the sanitizers with its sections watched.
set_tests_properties(test_shell.GameContentTest.TheLongestCourseSwitchesItsSectionsOnOneAtATime PROPERTIES TIMEOUT 900)
# A careless player on every course, two at a time, each up to its third aimed shot (some 600 frames).
set_tests_properties(test_shell.GameContentTest.ACarelessPlayerPlaysEveryCourseOnWithoutAStall PROPERTIES TIMEOUT 1500)
# The longest tests start first, so that on two cores none of them is left to run alone at the end: ctest
# runs tests in descending COST when it has no times of its own yet (a clean tree, as CI's). The figures
# are their seconds under the sanitizers in a two-core run (ctest -j 2 on two cores of their own),
# roughly; the kept plays' fixtures (above) come first, their readers as soon as they are played.
set_tests_properties(test_shell.GameContentTest.ACarelessPlayerPlaysEveryCourseOnWithoutAStall PROPERTIES COST 110)
set_tests_properties(test_shell.TimeModeFlowTest.CourseOnePlayedInTimeModeStoresItsTime PROPERTIES COST 115)
set_tests_properties(test_shell.GameContentTest.CourseTenPlaysThroughFromItsInputScriptInBothModes PROPERTIES COST 70)
foreach(course 7 8)
  set_tests_properties("test_shell.Courses/CoursePlayTest.PlaysThroughToItsStoredResultsInBothModes/Course${course}  # GetParam() = course ${course}"
                       PROPERTIES COST 71)
endforeach()
foreach(course 5 6)
  set_tests_properties("test_shell.Courses/CoursePlayTest.PlaysThroughToItsStoredResultsInBothModes/Course${course}  # GetParam() = course ${course}"
                       PROPERTIES COST 66)
endforeach()
set_tests_properties(test_shell.GameContentTest.CourseNinePlaysThroughFromItsInputScriptInBothModes PROPERTIES COST 60)
foreach(course 2 3 4)
  set_tests_properties("test_shell.Courses/CoursePlayTest.PlaysThroughToItsStoredResultsInBothModes/Course${course}  # GetParam() = course ${course}"
                       PROPERTIES COST 52)
endforeach()
set_tests_properties(test_shell.GameContentTest.TheLongestCourseSwitchesItsSectionsOnOneAtATime PROPERTIES COST 36)
set_tests_properties(test_shell.GameContentTest.FiftyLevelLoadsKeepNothing
                     test_shell.GameContentTest.ThePauseMenuRestartsTheCourseAndLeavesForTheMainMenu PROPERTIES COST 24)
set_tests_properties(test_shell.GameSoundTest.WithBothSwitchesOffTheMenuAndThePauseMenuAreSilent PROPERTIES COST 60)
set_tests_properties(test_shell.GameReplayTest.TheResultsStayWhenTheNextShotWaitEndsWithTheEndDelay
                     test_shell.GameReplayTest.TheLauncherShowsItsFireButtonAndAimPictureWhileAiming
                     test_shell.MainMenuRunTest.TapsOnTheFadingPlayButtonDoNotHoldBackTheCoursePanel PROPERTIES COST 30)
set_tests_properties(test_shell.HighScoreRunTest.ANewerBestStoredDuringTheSubmissionStaysPending
                     test_shell.ScriptedPlayerTest.AStrictRunFailsOnTheErrorsTheEngineLogs
                     test_shell.GameReplayTest.AShotEndingAfterTheLastSectionPreparesNoNextShot
                     test_shell.GameReplayTest.ARestartBeforeTheNextShotStartsAFreshRun PROPERTIES COST 23)
set_tests_properties(test_shell.RenderedFrameTest.AHeadlessRunsResidentSizeStaysFlat
                     test_shell.GameReplayTest.EveryTextOfEveryScreenFitsItsRectangle
                     test_shell.GameReplayTest.AKillAtTheLoggedResultKeepsTheResult
                     test_shell.HighScoreRunTest.AResultStaysPendingWhileTheServiceIsDownAndGoesOutOnTheNextRun
                     test_shell.HighScoreRunTest.AResultStoredWhileItsAnswerWasLostIsStoredOnce
                     test_shell.GameScriptTest.PlayerKilledWhileSavingKeepsTheOldOrTheNewPreferences
                     test_shell.GameReplayTest.AHandicapEndsWhenItsPickupIsSwitchedOffWhileItRuns PROPERTIES COST 16)
# Course 1 played in the test's own process (through its first shot, or its start where the runtime
# compiles every method), its compiled code watched: 80-150 s alone under the sanitizers, 550 s on a
# fully loaded machine.
foreach(images AsBuilt None AnotherAssemblys NotALibrary)
  set_tests_properties("test_shell.Images/AheadOfTimeTest.TheCoursePlaysOnWhatTheRuntimeAcceptsOfItsImages/${images}  # GetParam() = ${images}"
                       PROPERTIES TIMEOUT 900)
endforeach()
# Tests of a few player runs each, whose cost is their processes' starts (with its shader cache off, the
# software GL driver compiles its shaders anew in every start: about 4 s of a 9 s start under the
# sanitizers) and a course bundle's build and load: 30-50 s on one core under the sanitizers, 300-700 s
# on a machine loaded to 35-50.
set_tests_properties(test_shell.GameScriptTest.TheGuiFollowsTheSurfaceSizeInBothOrientations
                     test_shell.ScriptedPlayerTest.TheGameBundleRunsItsBehaviour
                     test_shell.GameContentTest.ABallThatLeavesTheTrackEndsItsShotInAKillZone
                     test_shell.GameContentTest.FiftyLevelLoadsKeepNothing PROPERTIES TIMEOUT 900)
set_tests_properties(test_shell.GameScriptTest.TheGuiFollowsTheSurfaceSizeInBothOrientations
                     test_shell.GameContentTest.ABallThatLeavesTheTrackEndsItsShotInAKillZone PROPERTIES COST 18)
set_tests_properties(test_shell.ScriptedPlayerTest.TheGameBundleRunsItsBehaviour PROPERTIES COST 10)
# The whole game from its splash to course 1's pause menu heard through the audio output under the
# sanitizers (course 1 from the menu and alone are the kept plays' sound); the menu and course 1 twice
# each from stores with a switch off; and the window started twice under Xvfb.
set_tests_properties(test_shell.GameSoundTest.WithBothSwitchesOffTheMenuAndThePauseMenuAreSilent
                     test_shell.GameSoundTest.ACourseStartedFromTheMenuSoundsAsTheSameCourseAlone
                     test_shell.GameSoundTest.TheMenuMusicPlaysOnlyWhileBothSwitchesAreOnStoredOrToggled
                     test_shell.GameSoundTest.TheCourseFollowsBothSwitchesStoredAndToggledInThePauseMenu
                     test_shell.GameScriptTest.TheWindowShowsALandscapeGameUprightAndTakesClicksWhereItShowsThem
                     PROPERTIES TIMEOUT 900)
# Course 1's bundle started some 20 to 40 times, each with one file of its data folder damaged (the
# images and the symbol files all at once, 4 and 3 times): 120-260 s on a loaded machine.
set_tests_properties(test_shell.DamagedBundleTest.EveryDamagedDataFileEndsTheRunByItself
                     test_shell.DamagedBundleTest.EveryDamagedAssemblyEndsTheRunByItself
                     test_shell.DamagedBundleTest.EveryDamagedDebugSymbolFileEndsTheRunByItself
                     test_shell.DamagedBundleTest.EveryDamagedAheadOfTimeImageIsRefusedByName PROPERTIES TIMEOUT 900 COST 15)
# Course 1's bundle started 32 and 21 times, files of its data folder as FIFOs, folders, links or sparse
# files: 15-45 s, most runs ending at start.
set_tests_properties(test_shell.OtherKindOfFileTest.EveryFileAsAFifoFolderOrLinkIsRefusedByName
                     test_shell.OtherKindOfFileTest.EveryFilePastItsKindsLimitIsRefusedByName PROPERTIES TIMEOUT 600 COST 40)
