delete from karvo.karvo_session where name like '*BDE*%'
