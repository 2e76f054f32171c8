#!/bin/sh
# Stands in for a program started by the launcher: records the folder it runs
# in and its arguments in "started.txt" there, and ends with status 7.
{
  pwd
  for arg in "$@"; do printf '%s\n' "$arg"; done
} >started.txt
exit 7
