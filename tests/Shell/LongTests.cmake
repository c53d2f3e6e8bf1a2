# Read by ctest after the discovered tests: the tests that play a whole course get a longer limit than
# the suite's 300 s (two headless play-throughs under the sanitizers on a loaded machine).
set_tests_properties(test_shell.GameContentTest.CourseOnePlaysThroughFromItsInputScript PROPERTIES TIMEOUT 1200)
set_tests_properties(test_shell.GameFlowTest.TheGameGoesFromTheSplashThroughCourseOneBackToTheMenuWithTheResultInBothTables
                     PROPERTIES TIMEOUT 900)
