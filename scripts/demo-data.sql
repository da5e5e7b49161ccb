-- Demo database: the measurement table read by the viewer (orvek_demo) and, apart from
-- it, the device parameters and the reading generator used to fill it (orvek_demo_sym).
-- Safe to run again: the measurement table and its rows are kept.

CREATE DATABASE IF NOT EXISTS orvek_demo CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
CREATE DATABASE IF NOT EXISTS orvek_demo_sym CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS orvek_demo.pomiary (
  ID BIGINT AUTO_INCREMENT PRIMARY KEY,
  DT DATETIME NULL,
  SENSOR VARCHAR(100) NOT NULL,
  VALUE DOUBLE NULL,
  UNIT VARCHAR(16) NULL,
  VALUETYPE VARCHAR(16) NULL,
  RSSI VARCHAR(8) NULL,
  EXCEEDI DOUBLE NULL,
  ALARMI VARCHAR(2) NULL,
  EXCEEDII DOUBLE NULL,
  ALARMII VARCHAR(2) NULL,
  ALARM VARCHAR(2) NULL,
  TYPE VARCHAR(32) NULL,
  KEY sensor_dt (SENSOR, DT),
  KEY dt (DT)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One line of the device list each, plus how its readings behave: a daily wave of
-- `amplituda` around `srodek` and noise of +-`szum`. NULL limits are written as "-".
CREATE OR REPLACE TABLE orvek_demo_sym.urzadzenia (
  id INT PRIMARY KEY,
  aktywne CHAR(1) NOT NULL,
  grupa VARCHAR(20) NOT NULL,
  nazwa VARCHAR(20) NOT NULL,
  opis_nazwy VARCHAR(80) NOT NULL,
  projekt VARCHAR(40) NOT NULL,
  etap VARCHAR(40) NOT NULL,
  ip VARCHAR(20) NOT NULL,
  miejsca INT NOT NULL,
  alarm_low DECIMAL(10,3) NULL,
  alarm_his DECIMAL(10,3) NULL,
  alarm_high DECIMAL(10,3) NULL,
  alarm_lowlow DECIMAL(10,3) NULL,
  alarm_hishis DECIMAL(10,3) NULL,
  alarm_highhigh DECIMAL(10,3) NULL,
  min_val DECIMAL(10,3) NULL,
  max_val DECIMAL(10,3) NULL,
  typ VARCHAR(8) NOT NULL,
  jednostka VARCHAR(16) NOT NULL,
  kolor VARCHAR(8) NOT NULL,
  komentarz VARCHAR(200) NOT NULL,
  srodek DOUBLE NOT NULL,
  amplituda DOUBLE NOT NULL,
  szum DOUBLE NOT NULL
) DEFAULT CHARSET=utf8mb4;

INSERT INTO orvek_demo_sym.urzadzenia VALUES
 (1,'1','HALA','T01','Temperatura hali – strefa północna','Hala produkcyjna A','Etap I','10.0.1.11',1, 14,0.5,26, 10,0.5,30, 0,40,'T','°C','#E6194B','Czujnik PT100 przy bramie nr 2, wys. 3 m',20,4.5,1.2),
 (2,'1','HALA','T02','Temperatura hali – strefa południowa','Hala produkcyjna A','Etap I','10.0.1.12',1, 14,0.5,26, 10,0.5,30, 0,40,'T','°C','#3CB44B','Czujnik PT100 nad linią pakowania',21,4,1.2),
 (3,'1','HALA','W01','Wilgotność względna hali','Hala produkcyjna A','Etap I','10.0.1.13',0, 30,2,70, 20,2,80, 0,100,'RH','%','#4363D8','Higrometr pojemnościowy, kalibracja 03.2024',50,14,4),
 (4,'1','HALA','T03','Temperatura magazynu chłodniczego','Hala produkcyjna A','Etap II','10.0.1.14',1, -24,0.5,-16, -27,0.5,-12, -30,0,'T','°C','#F58231','Komora mroźnicza nr 1, czujnik przy parowniku',-20,2.5,1),
 (5,'1','HALA','P01','Ciśnienie sprężonego powietrza','Hala produkcyjna A','Etap II','10.0.1.15',2, 5.6,0.1,7.4, 5.2,0.1,7.8, 4,9,'P','bar','#911EB4','Kolektor główny za osuszaczem',6.5,0.55,0.2),
 (6,'1','HALA','P02','Ciśnienie w instalacji CO','Hala produkcyjna A','Etap II','10.0.1.16',2, 1.3,0.05,2.4, NULL,NULL,2.8, 0,4,'P','bar','#42D4F4','Powrót instalacji, kotłownia – brak progu dolnego 2',1.85,0.35,0.12),
 (7,'1','ZAPORA','PZ01','Piezometr PZ-1 (korpus)','Zapora Zielona Dolina','Monitoring stały','10.0.2.21',2, 212.5,0.05,214.2, 212,0.05,214.8, 210,216,'H','m n.p.m.','#F032E6','Otwór w koronie, km 0+120',213.35,0.6,0.15),
 (8,'1','ZAPORA','PZ02','Piezometr PZ-2 (podłoże)','Zapora Zielona Dolina','Monitoring stały','10.0.2.22',2, 209.8,0.05,211.4, 209.2,0.05,212,207,213,'H','m n.p.m.','#BFEF45','Otwór w galerii kontrolnej, km 0+180',210.6,0.55,0.15),
 (9,'1','ZAPORA','PZ03','Piezometr PZ-3 (drenaż)','Zapora Zielona Dolina','Monitoring stały','10.0.2.23',2, 205.1,0.05,206.6, NULL,NULL,207.2, 204,208,'H','m n.p.m.','#FABED4','Przy wylocie drenażu, km 0+240',205.85,0.5,0.15),
 (10,'1','ZAPORA','WG01','Poziom wody górnej','Zapora Zielona Dolina','Monitoring stały','10.0.2.24',2, 268.5,0.1,272, 267.5,0.1,272.8, 265,275,'H','m n.p.m.','#469990','Łata elektroniczna przy ujęciu',270.2,1.4,0.3),
 (11,'1','ZAPORA','PR01','Przemieszczenie pionowe korony K1','Zapora Zielona Dolina','Pomiary geodezyjne','10.0.2.25',2, -4,0.2,4, -7,0.2,7, -10,10,'D','mm','#DCBEFF','Punkt K1, niwelacja automatyczna',0.3,3.2,0.6),
 (12,'1','ZAPORA','PR02','Przemieszczenie poziome korony K2','Zapora Zielona Dolina','Pomiary geodezyjne','10.0.2.26',2, -5,0.2,5, -8,0.2,8, -10,10,'D','mm','#9A6324','Punkt K2, tachimetr zrobotyzowany',-0.4,3.8,0.7),
 (13,'1','ZAPORA','Q01','Przepływ przez drenaż','Zapora Zielona Dolina','Monitoring stały','10.0.2.27',2, 0.5,0.05,3.5, NULL,NULL,4.5, 0,6,'Q','l/s','#800000','Przelew Thomsona w studni S3',2,1.2,0.3),
 (14,'1','ZAPORA','T01','Temperatura betonu – galeria','Zapora Zielona Dolina','Monitoring stały','10.0.2.28',1, 4,0.3,16, 2,0.3,19, 0,25,'T','°C','#AAFFC3','Termometr strunowy w bloku 7',10,4.5,0.8),
 (15,'1','MOST','IN01','Inklinometr filara P1 – oś X','Most Północny','Eksploatacja','10.0.3.31',3, -0.15,0.01,0.15, -0.25,0.01,0.25, -0.5,0.5,'I','°','#808000','Filar P1, czujnik dwuosiowy',0.01,0.11,0.03),
 (16,'1','MOST','IN02','Inklinometr filara P1 – oś Y','Most Północny','Eksploatacja','10.0.3.32',3, -0.15,0.01,0.15, -0.25,0.01,0.25, -0.5,0.5,'I','°','#FFD8B1','Filar P1, czujnik dwuosiowy',-0.02,0.1,0.03),
 (17,'1','MOST','SZ01','Szczelinomierz przęsła 1','Most Północny','Eksploatacja','10.0.3.33',2, 0.5,0.05,4.5, NULL,NULL,6, 0,8,'D','mm','#000075','Rysa w płycie pomostu, oś 2',2.5,1.6,0.3),
 (18,'1','MOST','SZ02','Szczelinomierz przęsła 2','Most Północny','Eksploatacja','10.0.3.34',2, 0.5,0.05,4.5, NULL,NULL,6, 0,8,'D','mm','#A9A9A9','Dylatacja nad podporą P2',2.4,1.3,0.3),
 (19,'1','MOST','DR01','Drgania przęsła – prędkość','Most Północny','Eksploatacja','10.0.3.35',2, NULL,NULL,5, NULL,NULL,10, 0,12,'V','mm/s','#E6194B','Geofon w środku rozpiętości przęsła 2',1.8,1.5,1.4),
 (20,'1','MOST','TK01','Temperatura konstrukcji stalowej','Most Północny','Eksploatacja','10.0.3.36',1, -15,0.5,35, -25,0.5,45, -30,50,'T','°C','#3CB44B','Dźwigar główny, strona nasłoneczniona',12,9,1.5),
 (21,'1','MOST','TN01','Odkształcenie dźwigara – tensometr T1','Most Północny','Eksploatacja','10.0.3.37',0, -250,5,250, -400,5,400, -500,500,'E','µm/m','#4363D8','Tensometr strunowy, dolny pas dźwigara',15,190,40),
 (22,'1','METEO','TP01','Temperatura powietrza','Stacja meteo','Monitoring stały','10.0.4.41',1, -10,0.5,30, -20,0.5,35, -30,40,'T','°C','#F58231','Osłona radiacyjna, 2 m n.p.t.',11,8,1.2),
 (23,'1','METEO','CA01','Ciśnienie atmosferyczne','Stacja meteo','Monitoring stały','10.0.4.42',1, 985,1,1035, 975,1,1045, 960,1060,'P','hPa','#911EB4','Barometr w szafie pomiarowej',1012,14,2),
 (24,'1','METEO','WI01','Prędkość wiatru','Stacja meteo','Monitoring stały','10.0.4.43',1, NULL,NULL,15, NULL,NULL,22, 0,30,'V','m/s','#42D4F4','Anemometr czaszowy na maszcie 10 m',5.5,4.5,3),
 (25,'0','METEO','OP01','Opad atmosferyczny','Stacja meteo','Monitoring stały','10.0.4.44',1, NULL,NULL,20, NULL,NULL,40, 0,50,'R','mm','#F032E6','Czujnik wyłączony – wymiana deszczomierza',0.5,0.5,0.5);

DELIMITER //
-- Readings of every device from `od` to `do_` every `krok` seconds. `udzial_alarmow` is
-- the share of readings forced beyond a threshold; `z_przerwami` leaves a few hours out now
-- and then, as a real history has them; `tylko_aktywne` skips the switched-off devices.
-- Deterministic for a given instant.
CREATE OR REPLACE PROCEDURE orvek_demo_sym.dodaj_odczyty(od DATETIME, do_ DATETIME, krok INT,
                                                        udzial_alarmow DOUBLE, z_przerwami BOOL,
                                                        tylko_aktywne BOOL)
BEGIN
  INSERT INTO orvek_demo.pomiary (DT, SENSOR, VALUE, UNIT, VALUETYPE, RSSI, EXCEEDI, ALARMI, EXCEEDII,
                                  ALARMII, ALARM, TYPE)
  SELECT w.dt, w.sensor, w.v, w.jednostka, w.typ, w.rssi,
         CASE WHEN w.v > w.alarm_high THEN ROUND(w.v - w.alarm_high, w.miejsca)
              WHEN w.v < w.alarm_low THEN ROUND(w.v - w.alarm_low, w.miejsca) END,
         CASE WHEN w.v > w.alarm_high THEN 'H' WHEN w.v < w.alarm_low THEN 'L' END,
         CASE WHEN w.v > w.alarm_highhigh THEN ROUND(w.v - w.alarm_highhigh, w.miejsca)
              WHEN w.v < w.alarm_lowlow THEN ROUND(w.v - w.alarm_lowlow, w.miejsca) END,
         CASE WHEN w.v > w.alarm_highhigh THEN 'H' WHEN w.v < w.alarm_lowlow THEN 'L' END,
         IF(w.los2 > 0.9985, 'C', NULL),
         IF(w.los2 > 0.9985, 'brak komunikacji', 'pomiar')
  FROM (
    SELECT p.dt, CONCAT(d.grupa, '_', d.nazwa) AS sensor, d.jednostka, d.typ, d.miejsca,
           d.alarm_low, d.alarm_high, d.alarm_lowlow, d.alarm_highhigh, p.los2,
           CONCAT('-', 55 + FLOOR(p.los1 * 30)) AS rssi,
           CASE
             WHEN p.los2 > 0.997 THEN NULL -- no reading: lost frame or communication alarm
             WHEN p.los2 < udzial_alarmow / 2 THEN
               ROUND(COALESCE(d.alarm_highhigh, d.alarm_high, d.srodek + 2 * d.amplituda)
                     + d.szum * (0.2 + p.los1), d.miejsca)
             WHEN p.los2 < udzial_alarmow THEN
               ROUND(GREATEST(COALESCE(d.min_val, -1e9),
                              COALESCE(d.alarm_lowlow, d.alarm_low, d.srodek - 2 * d.amplituda)
                              - d.szum * (0.2 + p.los1)), d.miejsca)
             ELSE ROUND(GREATEST(COALESCE(d.min_val, -1e9), d.srodek
                        + d.amplituda * SIN(2 * PI() * (UNIX_TIMESTAMP(p.dt) % 86400) / 86400 + d.id)
                        + d.amplituda * 0.3 * SIN(2 * PI() * UNIX_TIMESTAMP(p.dt) / 604800 + d.id * 2)
                        + d.szum * (2 * p.los1 - 1)), d.miejsca)
           END AS v
    FROM orvek_demo_sym.urzadzenia d
    JOIN (
      SELECT t.dt, u.id,
             CRC32(CONCAT(u.id, ':', UNIX_TIMESTAMP(t.dt))) / 4294967295 AS los1,
             CRC32(CONCAT(UNIX_TIMESTAMP(t.dt), '/', u.id * 7919)) / 4294967295 AS los2
      FROM (SELECT od + INTERVAL (s.seq * krok) SECOND AS dt
            FROM seq_0_to_999999 s
            WHERE s.seq <= TIMESTAMPDIFF(SECOND, od, do_) DIV krok) t
      JOIN orvek_demo_sym.urzadzenia u
    ) p ON p.id = d.id
    WHERE (NOT z_przerwami OR (UNIX_TIMESTAMP(p.dt) DIV 14400 + d.id * 5) % 41 <> 0)
      AND (NOT tylko_aktywne OR d.aktywne = '1')
      -- The live acquisition no longer hears from the first active device: the viewer
      -- shows its reading as stale.
      AND (NOT tylko_aktywne OR d.id <> (SELECT MIN(id) FROM orvek_demo_sym.urzadzenia WHERE aktywne = '1'))
  ) w;
END //
DELIMITER ;
