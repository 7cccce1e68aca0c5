/* An error-text library with only one of its two functions. */
__attribute__((visibility("default"))) int TovixGetErrorText(int code, char* buffer, int size) {
  (void)code;
  if (buffer != 0 && size > 0) buffer[0] = '\0';
  return 0;
}
