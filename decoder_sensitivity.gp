set terminal pngcairo size 900,600
set output 'decoder_sensitivity.png'
set xlabel 'SNR in 3 kHz (dB)'
set ylabel 'calls decoded exactly (%)'
set grid
set key bottom right
set yrange [0:100]
plot 'decoder_sensitivity.dat' using 1:($2*100) with linespoints title 'plain', '' using 1:($4*100) with linespoints title 'tone balance 6 dB, 100 ppm', 99 with lines dashtype 2 title '99%'
