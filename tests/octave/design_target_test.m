## Tests of designtarget: ASCE 7 and EC8 spectra against values worked
## out by hand from the standards' expressions and tables, at the corner
## periods and between them; user tables from vectors and files; refusals.

%!test
%! ## ASCE 7: T0 = 0.2*SD1/SDS, TS = SD1/SDS. Each case: the options, the
%! ## periods, and the values by hand.
%! cases = {
%!   ## SDS 1, SD1 0.6, TL 8: T0 = 0.12 s, TS = 0.6 s
%!   {"SDS", 1, "SD1", 0.6, "TL", 8}, ...
%!     [0    0.03 0.12 0.3  0.6  0.75 2    8     10   ], ...
%!     [0.4  0.55 1    1    1    0.8  0.3  0.075 0.048]
%!   ## SDS 0.5, SD1 0.4, TL 6: T0 = 0.16 s, TS = 0.8 s
%!   {"SDS", 0.5, "SD1", 0.4, "TL", 6}, ...
%!     [0.04  0.08 0.16 0.8  1    2    6      12    ], ...
%!     [0.275 0.35 0.5  0.5  0.4  0.2  0.4/6  1/60  ]
%!   ## TL = TS: the SD1/T branch is a single point
%!   {"SDS", 1.5, "SD1", 0.9, "TL", 0.6}, ...
%!     [0.12 0.6  1    ], ...
%!     [1.5  1.5  0.54 ]
%! };
%! for i = 1:rows (cases)
%!   [o, T, want] = cases{i, :};
%!   S = designtarget ("ASCE7", o{:}, "Periods", T);
%!   assert (S.periods, T);
%!   assert (S.psa, want, 4 * eps * max (want));
%!   assert (S.description, sprintf ("ASCE 7 design spectrum: SDS = %g g, SD1 = %g g, TL = %g s", o{[2 4 6]}));
%! endfor

%!test
%! ## EC8: the recommended S, TB, TC, TD of EN 1998-1 Tables 3.2 (Type 1)
%! ## and 3.3 (Type 2), written out here from the standard, and the four
%! ## branches of 3.2.2.2 evaluated by hand: T = 0 gives ag*S, TB/2 gives
%! ## ag*S*(1 + (2.5*eta - 1)/2), TB and TC the plateau ag*S*2.5*eta,
%! ## sqrt(TC*TD) the plateau times sqrt(TC/TD), TD the plateau times
%! ## TC/TD, 2*TD the plateau times TC/(4*TD).
%! published = {
%!   1, "A", [1.00 0.15 0.40 2.0]
%!   1, "B", [1.20 0.15 0.50 2.0]
%!   1, "C", [1.15 0.20 0.60 2.0]
%!   1, "D", [1.35 0.20 0.80 2.0]
%!   1, "E", [1.40 0.15 0.50 2.0]
%!   2, "A", [1.00 0.05 0.25 1.2]
%!   2, "B", [1.35 0.05 0.25 1.2]
%!   2, "C", [1.50 0.10 0.25 1.2]
%!   2, "D", [1.80 0.10 0.30 1.2]
%!   2, "E", [1.60 0.05 0.25 1.2]
%! };
%! ## Dampings and their eta = sqrt(10/(5 + xi)), at least 0.55.
%! dampings = {5, 1; 2, sqrt(10/7); 10, sqrt(2/3); 0, sqrt(2); 30, 0.55; 28, sqrt(10/33)};
%! for i = 1:rows (published)
%!   [type, ground, v] = published{i, :};
%!   [S, TB, TC, TD] = deal (v(1), v(2), v(3), v(4));
%!   for k = 1:rows (dampings)
%!     [xi, eta] = dampings{k, :};
%!     ag = 0.05 * i;
%!     plateau = ag * S * 2.5 * eta;
%!     T = [0, TB/2, TB, (TB + TC)/2, TC, sqrt(TC * TD), TD, 2 * TD];
%!     want = [ag * S, ag * S * (1 + (2.5 * eta - 1) / 2), plateau, plateau, plateau, ...
%!             plateau * sqrt(TC / TD), plateau * TC / TD, plateau * TC / (4 * TD)];
%!     got = designtarget ("EC8", "Type", type, "Ground", ground, "ag", ag, ...
%!                           "Damping", xi, "Periods", T);
%!     err = max (abs (got.psa - want) ./ want);
%!     assert (err <= 8 * eps, "Type %d, ground %s, %g %%: got %s, want %s", ...
%!             type, ground, xi, mat2str (got.psa, 17), mat2str (want, 17));
%!     assert (got.description, sprintf (["EC8 Type %d elastic spectrum, ground type %s: " ...
%!             "ag = %g g, %g %% damping (S = %g, TB = %g s, TC = %g s, TD = %g s)"], ...
%!             type, ground, ag, xi, S, TB, TC, TD));
%!   endfor
%! endfor

%!test
%! ## EC8 worked examples, by hand: Type 1 ground C, ag = 0.25 g, 5 %
%! ## (plateau 0.71875 g); Type 2 ground D, ag = 0.1 g, 30 % (eta held at
%! ## 0.55: plateau 0.2475 g); a lowercase ground type; the defaults
%! ## (Type 1, 5 %, the NGA-West2 periods); a national annex's TC.
%! S = designtarget ("EC8", "Ground", "C", "ag", 0.25, "Periods", [0.1 0.2 0.6 1.2 2 4]);
%! assert (S.psa, [0.503125 0.71875 0.71875 0.359375 0.215625 0.05390625], 1e-15);
%! S = designtarget ("ec8", "Type", 2, "Ground", "d", "ag", 0.1, "Damping", 30, ...
%!                     "Periods", [0.05 0.3 0.6 2.4]);
%! assert (S.psa, [0.21375 0.2475 0.12375 0.01546875], 1e-15);
%! S = designtarget ("EC8", "Ground", "B", "ag", 0.2);
%! assert (S.periods, ngaperiods ());
%! assert (S.psa(S.periods == 0.3), 0.2 * 1.2 * 2.5, 1e-15);
%! S = designtarget ("EC8", "Ground", "B", "ag", 0.2, "TC", 0.7, "Periods", 0.7);
%! assert (S.psa, 0.6, 1e-15);
%! assert (! isempty (strfind (S.description, "TC = 0.7 s")));
%! ## A damping ratio where the percentage belongs: computed as given, with
%! ## a warning.
%! lastwarn ("");
%! S = designtarget ("EC8", "Ground", "A", "ag", 0.2, "Damping", 0.05, "Periods", 0.3);
%! [msg, id] = lastwarn ();
%! assert (id, "designtarget:dampingPercent");
%! assert (msg, "Damping is in percent: 0.05 means 0.05 %, not 5 %.");
%! assert (S.psa, 0.2 * 2.5 * sqrt (10 / 5.05), 1e-15);

%!test
%! ## A table from vectors, in any order: its own periods by default, exact
%! ## at its points, and log-log between them (at the geometric mean of two
%! ## periods, the geometric mean of their values).
%! T = [2 0.1 0.5 1];
%! Sa = [0.2 0.4 1.0 0.6];
%! S = designtarget ("Table", T, Sa);
%! assert (S.periods, [0.1 0.5 1 2]);
%! assert (S.psa, [0.4 1.0 0.6 0.2]);
%! assert (S.description, "Target spectrum of 4 points");
%! S = designtarget ("Table", T, Sa, "Periods", [sqrt(0.05) sqrt(0.5) sqrt(2) 2 0.1]);
%! assert (S.psa, [sqrt(0.4) sqrt(0.6) sqrt(0.12) 0.2 0.4], 4 * eps);
%! ## A power law between two points is reproduced everywhere between them.
%! T = ngaperiods ();
%! S = designtarget ("Table", [0.1 10], [3 * 0.1^-0.7, 3 * 10^-0.7], "Periods", T(T >= 0.1 & T <= 10));
%! want = 3 * S.periods .^ -0.7;
%! assert (max (abs (S.psa - want) ./ want) < 1e-14);

%!test
%! ## The same table from a file: a header, comments, commas or blanks,
%! ## CRLF line ends; the description names the file.
%! d = tempname ();
%! mkdir (d);
%! cleanup = onCleanup (@() remove_tree (d));
%! file = fixture (d, "site.csv", ["T (s), Sa (g)\r\n# site-specific, 2475 years\r\n" ...
%!                                 "0.1, 0.4\r\n0.5  1.0\r\n\r\n%% plateau ends\r\n1\t0.6\r\n2,0.2\r\n"]);
%! S = designtarget ("Table", file);
%! assert (S.periods, [0.1 0.5 1 2]);
%! assert (S.psa, [0.4 1.0 0.6 0.2]);
%! assert (S.description, "Target spectrum of 4 points from site.csv");
%! S = designtarget ("Table", file, "Periods", sqrt (2));
%! assert (S.psa, sqrt (0.12), 4 * eps);
%! ## A line that is not two numbers is refused with its line number.
%! bad = fixture (d, "bad.txt", "0.1 0.4\n0.5 1.0 7\n");
%! try
%!   designtarget ("Table", bad);
%!   error ("not refused");
%! catch err
%!   assert (err.message, sprintf (["designtarget: %s, line 2: expected two numbers " ...
%!           "(period, pseudo-acceleration), found \"0.5 1.0 7\"."], bad));
%! end_try_catch
%! bad = fixture (d, "words.txt", "0.1 0.4\nT Sa\n1 0.6\n");
%! try
%!   designtarget ("Table", bad);
%!   error ("not refused");
%! catch err
%!   assert (! isempty (strfind (err.message, "words.txt, line 2: expected two numbers")), err.message);
%! end_try_catch

%!test
%! ## Each refusal, with the words of its message.
%! cases = {
%!   {"Table", [0.1 1], [1 1], "Periods", 0.05},         "the period 0.05 s lies outside the table (0.1 s to 1 s)"
%!   {"Table", [0.1 1], [1 1], "Periods", 2},            "the period 2 s lies outside the table"
%!   {"Table", [0.1 1], [1 1], "Periods", 0},            "the periods of a 'Table' must be positive"
%!   {"Table", [0.1 1 0.1], [1 1 2]},                    "the table gives the period 0.1 s twice"
%!   {"Table", [0.1 1], [1 0]},                          "pseudo-accelerations must be positive and finite"
%!   {"Table", [0.1 1], [1 -2]},                         "pseudo-accelerations must be positive and finite"
%!   {"Table", [0 1], [1 1]},                            "the table's periods must be positive"
%!   {"Table", 1, 1},                                    "at least two points (it has 1)"
%!   {"Table", [0.1 1], [1 2 3]},                        "real vectors of one length"
%!   {"Table", [0.1 1]},                                 "needs both"
%!   {"Table"},                                          "needs its periods and pseudo-accelerations"
%!   {"Table", "/nonexistent/site.txt"},                 "cannot open the table /nonexistent/site.txt"
%!   {"ASCE7", "SDS", 1, "SD1", 0.6},                    "TL is required"
%!   {"ASCE7", "SDS", -1, "SD1", 0.6, "TL", 8},          "SDS must be a positive number"
%!   {"ASCE7", "SDS", 1, "SD1", NaN, "TL", 8},           "SD1 must be a positive number"
%!   {"ASCE7", "SDS", 0.5, "SD1", 1, "TL", 1},           "TL (1 s) must be at least TS = SD1/SDS (2 s)"
%!   {"ASCE7", "SDS", 1, "SD1", 0.6, "TL", 8, "ag", 1},  "unknown option \"ag\" for this kind (SDS, SD1, TL, Periods)"
%!   {"ASCE7", "SDS", 1, "SD1", 0.6, "TL", 8, "Periods", [0.1 -1]}, "Periods must be a vector of periods"
%!   {"ASCE7", "SDS", 1, "SD1"},                         "options come in pairs"
%!   {"EC8", "ag", 0.2},                                 "Ground is required"
%!   {"EC8", "Ground", "F", "ag", 0.2},                  "Ground must be a ground type, 'A' to 'E'"
%!   {"EC8", "Ground", "S1", "ag", 0.2},                 "for S1 and S2 give the site's own spectrum"
%!   {"EC8", "Ground", "A"},                             "ag is required"
%!   {"EC8", "Ground", "A", "ag", 0.2, "Type", 3},       "Type must be 1 or 2"
%!   {"EC8", "Ground", "A", "ag", 0.2, "Damping", -1},   "Damping must be a damping in percent, at least 0"
%!   {"EC8", "Ground", "A", "ag", 0.2, "TB", 0.5},       "TB <= TC <= TD (here 0.5, 0.4, 2 s)"
%!   {"EC8", "Ground", "A", "ag", 0.2, "S", 0},          "S must be a positive number"
%!   {"NZS1170"},                                        "unknown kind of spectrum \"NZS1170\" (ASCE7, EC8, Table)"
%!   {3},                                                "the first argument is the kind of spectrum"
%! };
%! for i = 1:rows (cases)
%!   try
%!     designtarget (cases{i, 1}{:});
%!     error ("case %d was not refused", i);
%!   catch err
%!     assert (strncmp (err.message, "designtarget: ", 14), err.message);
%!     assert (! isempty (strfind (err.message, cases{i, 2})), "case %d: %s", i, err.message);
%!   end_try_catch
%! endfor
