# The program benchmarks build the main dialog with its pages and start
# quarn-sim in a HOME of their own (testsupport).
list(APPEND BENCH_LINKS shell devicelink configdata testsupport)
