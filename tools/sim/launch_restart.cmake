# Two runs of game-sim from its entry point on one writable folder, the way a phone starts an app
# again: the first (ended at once at KILL_AT virtual seconds when given) and then a clean one.
# The first run of an empty folder passes the consent; the second must start (without asking
# again when the first got that far), play a level and hold the same items as after one start:
# nothing kept from the first run may be lost or paid twice.
#   cmake -DSIM=<game-sim> -DDATA=<folder> [-DKILL_AT=<seconds>] -P launch_restart.cmake
file(REMOVE_RECURSE "${DATA}")

set(first_args --data "${DATA}" --levels 2 --seed 7)
if(DEFINED KILL_AT)
  list(APPEND first_args --kill-at ${KILL_AT})
endif()
execute_process(COMMAND "${SIM}" ${first_args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(DEFINED KILL_AT)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "game-sim: killed at")
    message(FATAL_ERROR "the first run was not killed at ${KILL_AT} s (status ${rc}):\n${out}")
  endif()
elseif(NOT rc EQUAL 0 OR NOT out MATCHES "scene SplashScene\ndialog PrivacyDialog\n.*level 1 won=yes")
  message(FATAL_ERROR "the first run did not play from the home scene through the consent (status ${rc}):\n${out}")
endif()

execute_process(COMMAND "${SIM}" --data "${DATA}" --levels 1 --seed 7 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the restart failed with status ${rc}:\n${err}")
endif()
if(NOT out MATCHES "scene SplashScene\n.*level 1 won=yes")
  message(FATAL_ERROR "the restart did not play from the home scene")
endif()
if(NOT DEFINED KILL_AT AND out MATCHES "dialog PrivacyDialog")
  message(FATAL_ERROR "the consent given in the first run was asked for again")
endif()
if(NOT out MATCHES "coins 0, change 3, hints 3, refresh 3")
  message(FATAL_ERROR "the restart holds other items than one start gives")
endif()
if(err MATCHES "\\[DB\\]|set aside")
  message(FATAL_ERROR "the restart found a damaged store:\n${err}")
endif()
file(REMOVE_RECURSE "${DATA}")
