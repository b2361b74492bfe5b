#pragma once
// Key codes as the platform glue reports them. Back and Backspace carry fixed values that game
// code compares against (6 and 7); the others are only names.
namespace engine {

enum class KeyCode : int {
  None = 0,
  Menu = 1,
  Enter = 2,
  Space = 3,
  Tab = 4,
  Delete = 5,
  Back = 6,  // the back button and the escape key
  Backspace = 7,
  Up = 8,
  Down = 9,
  Left = 10,
  Right = 11,
};

}  // namespace engine
