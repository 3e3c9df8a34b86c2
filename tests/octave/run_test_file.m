## Runs the test blocks of one file and returns 0 when all passed, 1 otherwise.
function status = run_test_file (file)
  [npass, ntest] = test (file, "normal", stdout);
  printf ("%s: %d of %d tests passed\n", file, npass, ntest);
  status = double (ntest == 0 || npass != ntest);
endfunction
